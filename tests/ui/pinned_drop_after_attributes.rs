// Outer attributes and `unsafe` are read past; the error lands at the first
// token that is no `impl`, on its own line and column.
use moorage::pinned_drop;

#[pinned_drop]
#[inline]
#[allow(unused)]
unsafe
    fn drop_by_hand() {}
