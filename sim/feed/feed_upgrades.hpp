#pragma once

namespace gscope::standin {

struct shared_state;

// Serves the WebSocket addresses under {wsBase} = /ws: the global feed /ws/feed and the
// per-match streams /ws/matches/{id}/odds and /ws/matches/{id}/live, each with the access
// token as the query key `token`. A missing or invalid token gets {"error":"unauthorized"},
// an unknown match or stream {"error":"invalid path"}, and then the close. Any other upgrade
// request is answered 404.
void install_feed_upgrades(shared_state& state);

}  // namespace gscope::standin
