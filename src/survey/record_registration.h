// Registering a survey record: the required items of the field list's
// choice groups, the question that lists the missing ones, and the count of
// photos in a record folder that the script's Validate receives.
#pragma once
#include <string>
#include <vector>

class OrvDb;
struct FieldGroup;

// The AttachAttr options.
struct AttachAttrOptions {
  bool noValidate = false;
  bool validate = false;
  bool nextRecord = false;
  bool copyInitialRecord = false;
};
AttachAttrOptions ParseAttachAttrOptions(const std::vector<std::u16string>& tokens);

// The names of the required items left empty in the edit row, in field-list
// order: the titles of required choice groups without a chosen option, and
// the names (without their first character) of required members left empty.
std::vector<std::u16string> CollectMissingItems(OrvDb* table, const std::vector<FieldGroup>& groups);

// The question asked when items are missing: the first five names, each on
// its own line, the total when there are more, and whether to register anyway.
std::u16string MissingItemsQuestion(const std::vector<std::u16string>& missing);

// Files directly in the folder whose extension is ".jpg" or ".jpeg" (any
// case); 0 when the folder cannot be listed.
int CountJpegFiles(const std::u16string& folder);
