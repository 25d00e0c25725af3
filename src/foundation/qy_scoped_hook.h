// One form for the process-wide hooks through which a lower module reaches a
// service of a higher one: every setter installs its value and answers the
// one it replaces (`T Set(T)`). QyScopedHook installs a value for the life of
// a scope and puts the previous one back, so that a test replacing a service
// leaves the process as it found it:
//
//   QyScopedHook offset(&QySetOffsetPolylineHook, &FakeOffset);
#pragma once
#include <type_traits>
#include <utility>

template <typename T>
class QyScopedHook {
 public:
  using Setter = T (*)(T);

  QyScopedHook(Setter set, std::type_identity_t<T> value) : set_(set), previous_(set(std::move(value))) {}
  ~QyScopedHook() { set_(std::move(previous_)); }
  QyScopedHook(const QyScopedHook&) = delete;
  QyScopedHook& operator=(const QyScopedHook&) = delete;

  // The value installed before this scope.
  const T& Previous() const { return previous_; }

 private:
  Setter set_;
  T previous_;
};
