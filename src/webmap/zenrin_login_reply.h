// The login reply of the street-map tile service: UTF-8 JSON with a "status"
// object ("code" text, "text" message) and a "result" object carrying the
// access values "aid" and "kid" and, under "items", a "func" list of granted
// functions ("id", "subid", "areaCode", "funcInfo").
#pragma once
#include <string>
#include <string_view>

// The longest reply read; a longer one is refused unread.
inline constexpr size_t kZenrinMaxLoginReply = 1 << 20;
// The longest value taken from the reply; a longer one is left out.
inline constexpr size_t kZenrinMaxReplyValue = 4096;
// The status code of a granted login.
inline constexpr char kZenrinLoginOk[] = "10100000";

struct ZenrinLoginReply {
  std::u16string error;  // why the login was refused (empty when it was not)
  std::u16string aid, kid;
  std::u16string areaCode, funcInfo;
  bool tileAccess = false;  // a function entry of id "0007" and subid "0008"
};

// 1 when the reply parsed and its status (when it has one) is the granted
// code; then the values that are present. 0 with the error: the parser's
// message, the status text, or the size refusal.
int ReadZenrinLoginReply(std::string_view reply, ZenrinLoginReply* out);
