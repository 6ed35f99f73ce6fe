// #[moorage] accepts structs and enums, once, without #[pin] on the item.
use moorage::moorage;

#[moorage]
pub fn not_a_type() {}

#[moorage]
union NotAStructEither {
    a: u8,
}

#[moorage]
#[pin]
struct PinnedItem {
    a: u8,
}

#[moorage]
#[pin]
#[moorage]
struct PinReportedFirst {
    a: u8,
}

#[moorage]
#[moorage(project = P)]
struct Twice {
    a: u8,
}
