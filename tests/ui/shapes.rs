// Shapes that have nothing to project, or cannot be projected soundly.
use moorage::moorage;

#[moorage]
struct Unit;

#[moorage]
struct EmptyBraces {}

#[moorage]
struct EmptyParens();

#[moorage]
#[repr(C, packed)]
struct Packed {
    a: u8,
}

#[moorage]
#[repr(packed(2))]
struct PackedTwo {
    a: u8,
}

#[moorage]
#[repr(packed)]
struct PackedUnit;

#[moorage]
#[repr(packed)]
enum PackedEnum {
    A(u8),
}

#[moorage]
struct DoublePin {
    #[pin]
    #[pin]
    a: u8,
}

#[moorage]
struct PinWithArguments {
    #[pin(x)]
    a: u8,
}

#[moorage(project_replace)]
enum ReplaceNeedsAName {
    A(u8),
}

#[moorage]
enum NoVariants {}

#[moorage]
enum NoFields {
    A,
    B,
}

#[moorage]
enum Discriminants {
    A = 1,
    B(u8),
}

#[moorage]
enum PinnedVariant {
    #[pin]
    A(u8),
}
