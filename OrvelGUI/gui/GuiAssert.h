// Always-on checks of broken invariants in the GUI framework's own bookkeeping (animation key
// ranges, widget child lists). A failure names the condition, the source and the function, then
// stops the program: carrying on would animate or focus the wrong object silently.
#pragma once

[[noreturn]] void guiAssertFailed(const char* condition, const char* source, const char* function);

#define ORVEL_GUI_ASSERT(condition, source) \
  ((condition) ? static_cast<void>(0) : guiAssertFailed(#condition, source, __func__))

// The same, reporting the condition under the text given.
#define ORVEL_GUI_ASSERT_AS(condition, text, source) \
  ((condition) ? static_cast<void>(0) : guiAssertFailed(text, source, __func__))
