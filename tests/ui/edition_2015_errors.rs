// edition:2015
// Errors are readable in 2015 code too, at their place.
#[moorage::moorage(project = Same)]
struct Same {
    #[pin]
    field: u8,
}

#[moorage::moorage]
struct Empty;
