// The core's error reaches the user at the token that caused it.
use moorage::pinned_drop;

#[pinned_drop]
fn drop_by_hand() {}
