#include "webmap/zenrin_login_reply.h"

#include <simdjson.h>

#include "platform/plat_utf8.h"

namespace {

using simdjson::dom::element;

bool ReplyMember(const element& value, std::string_view key, element& out) {
  if (!value.is_object()) return false;
  return value.get_object().at_key(key).get(out) == simdjson::SUCCESS;
}

// The text of a member when it is a text of bounded length.
bool ReplyText(const element& value, std::string_view key, std::u16string* out) {
  element member;
  std::string_view text;
  if (!ReplyMember(value, key, member) || member.get(text) != simdjson::SUCCESS || text.size() > kZenrinMaxReplyValue)
    return false;
  *out = plat::FromUtf8(text);
  return true;
}

bool ReplyTextIs(const element& value, std::string_view key, std::string_view expected) {
  element member;
  std::string_view text;
  return ReplyMember(value, key, member) && member.get(text) == simdjson::SUCCESS && text == expected;
}

void ReadReplyFunctions(const element& list, ZenrinLoginReply* out) {
  if (!list.is_array()) return;
  for (const element entry : list.get_array()) {
    if (!ReplyTextIs(entry, "id", "0007") || !ReplyTextIs(entry, "subid", "0008")) continue;
    std::u16string area, info;
    ReplyText(entry, "areaCode", &area);
    ReplyText(entry, "funcInfo", &info);
    out->areaCode = area;
    out->funcInfo = info;
    out->tileAccess = true;
  }
}

}  // namespace

int ReadZenrinLoginReply(std::string_view reply, ZenrinLoginReply* out) {
  *out = ZenrinLoginReply();
  if (reply.size() > kZenrinMaxLoginReply) {
    out->error = u"The login reply is too long.";
    return 0;
  }
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(reply);
  element root;
  const simdjson::error_code parsed = parser.parse(padded).get(root);
  if (parsed != simdjson::SUCCESS) {
    out->error = plat::FromUtf8(simdjson::error_message(parsed));
    return 0;
  }
  element status;
  if (ReplyMember(root, "status", status) && status.is_object() && !ReplyTextIs(status, "code", kZenrinLoginOk)) {
    if (!ReplyText(status, "text", &out->error) || out->error.empty()) out->error = u"The login was refused.";
    return 0;
  }
  element result;
  if (!ReplyMember(root, "result", result)) return 1;
  ReplyText(result, "aid", &out->aid);
  ReplyText(result, "kid", &out->kid);
  element items;
  if (ReplyMember(result, "items", items)) {
    // The function list under the items object, or under each of its
    // entries when the items are a list.
    element functions;
    if (ReplyMember(items, "func", functions)) ReadReplyFunctions(functions, out);
    else if (items.is_array())
      for (const element item : items.get_array())
        if (ReplyMember(item, "func", functions)) ReadReplyFunctions(functions, out);
  }
  return 1;
}
