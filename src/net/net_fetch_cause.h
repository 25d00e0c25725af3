// The cause of a failed fetch of a server project's file, in the user's
// words: from the file client's status word and the transfer's own error
// text (the progress object's first label receives it), so that "could not
// open" can say whether the server was not there, broke off its answer,
// answered with an error or a web page, or sent something that is no
// project.
#pragma once
#include <string>

class NetConnectParams;

// The cause of the last failed GetData of the parameters; transportText is
// the transfer's error text, if any; cancelled says the user stopped it.
std::u16string NetFetchFailureCause(const NetConnectParams& params, const std::u16string& transportText,
                                    bool cancelled);
