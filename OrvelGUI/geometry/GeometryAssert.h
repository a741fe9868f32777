// Always-on checks of broken invariants in the geometry and vertex-buffer code. They stay in
// release builds: a vertex written outside its reserved range would otherwise corrupt a
// neighbour's mesh silently.
#pragma once

[[noreturn]] void geometryAssertFailed(const char* expression, const char* source, const char* function);

#define ORVEL_GEOMETRY_ASSERT(condition, source) \
  ((condition) ? static_cast<void>(0) : geometryAssertFailed(#condition, source, __func__))

// The same, reporting the condition under a simpler text than the code that tests it.
#define ORVEL_GEOMETRY_ASSERT_AS(condition, text, source) \
  ((condition) ? static_cast<void>(0) : geometryAssertFailed(text, source, __func__))
