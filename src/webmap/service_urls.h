// Tile addresses of the account-based commercial tile service and the
// address that validates its accounts, and the GSI elevation lookup of one
// position.
#pragma once
#include <string>

// 0 not the service's; 1 its primary tile host; 2 its secondary (secure)
// host; 3 another of its hosts (by name or by the settings "AuthUrl1" to
// "AuthUrl10" of section "CJBK", the search ending at the first empty one).
int AuthServiceKind(const std::u16string& url);
// "https://<host>/auth/Validate/<user>/<key>/" for the service of the URL;
// empty when the URL names no host.
std::u16string AuthValidateUrl(const std::u16string& url, const std::u16string& user, const std::u16string& key);
// The service's hosts: settings "AuthHost", "AuthSecureHost" and
// "AuthDomain" of section "CJBK".
std::u16string AuthPrimaryHost();
std::u16string AuthSecondaryHost();
// The value after "authorizeKey" in a validation answer; empty when none.
std::u16string AuthKeyFromReply(const std::string& reply);

// The position asked and the answer of the elevation lookup (process-wide,
// one lookup at a time: the lookups hold a lock while they use it).
struct GsiElevationState {
  double longitude = 0, latitude = 0;
  std::u16string lastQuery;
  double lastElevation = 0;
  int lastResult = 0;  // what the last query answered: 1 found, 0 no data
  double answer = 0;
  std::u16string source;
};
// The state itself, for a caller on the one thread that looks up.
GsiElevationState& GsiElevation();
// 1 found, 0 no elevation there ("-----", also when the same position is
// asked again), -1 request or answer failed. The service's address is the
// setting "UrlBaseH" of section "CJBK".
int GsiElevationQuery();

// One lookup's answer with the position it was asked for.
struct GsiElevationAnswer {
  int result = -1;  // as GsiElevationQuery answers
  double longitude = 0, latitude = 0;
  double elevation = 0;
  std::u16string source;
};
// The lookup at the position, under the state's lock.
GsiElevationAnswer GsiElevationQueryAt(double longitude, double latitude);

namespace plat {
class MessageTarget;
}
// The worker thread's procedure: looks the position up and posts `message`
// to the window with wParam 0 and lParam a new GsiElevationAnswer (its own
// copy, the receiver deletes it); a window that is gone drops it, and the
// answer is freed here.
void GsiElevationThread(plat::MessageTarget* window, unsigned message, double longitude, double latitude);
