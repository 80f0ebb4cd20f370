#pragma once

#include <QtGlobal>

class ServerStore;

// The earning part of the demo: more share campaigns, every share way, play tasks of each kind
// and a friend who recommends tasks (the catalogue, once per database); and, for each new user
// when the server is asked to, a month of use: daily sign-ins, a bean history over several pages,
// friends invited and tasks recommended with both outcomes, and tasks recommended to the user.
namespace DemoEarnHistory {

// The number of the demo friend whose recommendations each user finds in "我的玩赚".
inline constexpr const char* kFriendMobile = "13700000001";

void populateCatalogue(ServerStore& store);
void populateUser(ServerStore& store, qint64 userId);

}  // namespace DemoEarnHistory
