// Names that a document gives for other files (linked documents, images)
// resolved against the document's folder and kept inside it.
#pragma once
#include <string>

// The full path of name inside folder: a relative name is joined to the
// folder, an absolute one taken as it is ('\' counts as '/'); "." and ".."
// are resolved and links followed before the test. Empty when the result
// does not lie inside the folder (the folder itself does not count), or
// when either is empty.
std::u16string QyResolveInsideFolder(const std::u16string& folder, const std::u16string& name);
