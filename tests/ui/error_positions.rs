// An attribute misused where an item of an impl block, a trait or an
// `extern` block stands: one error, the attribute's own, and nothing about
// what the error itself is written as.
use moorage::{moorage, pinned_drop};

struct S;

impl S {
    #[moorage]
    fn in_an_impl() {}

    #[pinned_drop]
    const IN_AN_IMPL: u8 = 1;
}

trait T {
    #[moorage]
    fn in_a_trait();

    #[pinned_drop]
    type InATrait;
}

extern "C" {
    #[moorage]
    fn in_an_extern_block();

    #[pinned_drop]
    static IN_AN_EXTERN_BLOCK: u8;
}

fn in_a_body() {
    #[moorage]
    fn nested() {}
}
