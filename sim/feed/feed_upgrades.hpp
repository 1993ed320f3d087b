#pragma once

namespace gscope::standin {

struct shared_state;

// Serves the WebSocket addresses under {wsBase} = /ws: the global feed /ws/feed and the
// per-match streams /ws/matches/{id}/odds and /ws/matches/{id}/live, each with the access
// token as the query key `token`. A missing or invalid token gets {"error":"unauthorized"},
// an unknown match or stream {"error":"invalid path"}, and then the close. The cloud agent's
// relay socket /stream goes to its route, which takes the connection over. Any other upgrade
// request is answered 404, and every upgrade 503 while the test controls keep the feeds down.
//
// A feed opened without a token is refused like one with a bad token. Guests do not get the
// live feed; the refusal tells their client to stop for good (no reconnecting for ever), and
// their board works from polled snapshots, which the match catalogue serves to guests.
void install_feed_upgrades(shared_state& state);

}  // namespace gscope::standin
