// Asking for a drop hook and not writing it: reported at the argument.
use moorage::moorage;

#[moorage(PinnedDrop)]
struct Forgotten {
    #[pin]
    value: u8,
}
