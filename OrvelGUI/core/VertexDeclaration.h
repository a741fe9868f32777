// The declaration of the engine's vector type for the core services that store or hand over
// vectors without computing with them (configuration values, Lua tables). The type itself and
// its operations belong to the geometry layer, which every caller holding a vector includes.
#pragma once

template <int N, typename T>
struct Vertex;
