#pragma once
// Gives the system Dock the user's saved settings back. The saved profile is
// the only record of them while the bar mode holds the Dock, so it is
// forgotten only once the Dock is read back holding it, running and in its
// stored preferences: a Dock that is restarting (after its pinned apps were
// written) takes no settings, a Dock whose preferences file is broken keeps
// them only until its next start, and a record removed then would leave the
// user's Dock shrunk for good.

namespace strandle {

// Applies the saved profile, if any, once the Dock runs (waiting a bounded
// time for a restarting one), and removes the profile and its copy when the
// Dock holds it and has stored it. Otherwise keeps both and logs it; the next start tries
// again. True when nothing is left to give back.
bool giveDockBack();

}  // namespace strandle
