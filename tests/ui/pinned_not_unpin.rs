// A pinned field that is not Unpin stays pinned: no `&mut` to it.
use std::marker::PhantomPinned;
use std::pin::Pin;

use moorage::moorage;

#[moorage]
struct Holder {
    #[pin]
    pinned: PhantomPinned,
    plain: u8,
}

pub fn moves_out(holder: Pin<&mut Holder>) -> &mut PhantomPinned {
    holder.project().pinned.get_mut()
}

pub fn holder_is_not_unpin(holder: &mut Holder) -> Pin<&mut Holder> {
    Pin::new(holder)
}
