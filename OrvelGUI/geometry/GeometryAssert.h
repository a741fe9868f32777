// Always-on checks of broken invariants in the geometry and vertex-buffer code. They stay in
// release builds: a vertex written outside its reserved range would otherwise corrupt a
// neighbour's mesh silently.
#pragma once

[[noreturn]] void geometryAssertFailed(const char* expression, const char* source, const char* function);

#define ORVEL_GEOMETRY_ASSERT(condition, source) \
  ((condition) ? static_cast<void>(0) : geometryAssertFailed(#condition, source, __func__))
