// Whether the user's user-interface language is Japanese. On this system
// the language comes from the locale environment (LC_ALL, then LC_MESSAGES,
// then LANG), the first one set deciding; the answer is worked out once and
// kept.
#pragma once

int QyIsJapaneseUi();
