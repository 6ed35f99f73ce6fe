// The compiler reads `r#packed` as `packed` and `r#pin` as `pin`.
use moorage::moorage;

#[moorage]
#[repr(r#packed)]
struct Packed {
    #[pin]
    a: u8,
}

#[moorage]
struct Twice {
    #[pin]
    #[r#pin]
    a: u8,
}
