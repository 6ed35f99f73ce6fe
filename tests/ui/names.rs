// Names the generated code declares are chosen against every identifier
// the input writes, and its bindings from a prefix no program uses: user
// items, parameters and constants of the same names capture nothing, and
// generated items trip no lint the user's item allows.
#![deny(warnings, nonstandard_style)]
#![allow(dead_code)]

use std::pin::Pin;

use moorage::{moorage, pinned_drop};

// Types named like the generated ones, used in field types.
struct __UsesProjection;
struct __UsesProjectionRef;
struct __Uses;
trait UsesMustNotImplDrop {}

#[moorage(project_replace)]
struct Uses<__UsesProjectionOwned> {
    #[pin]
    a: __UsesProjection,
    b: __UsesProjectionRef,
    #[pin]
    c: __Uses,
    d: Option<Box<dyn UsesMustNotImplDrop>>,
    e: __UsesProjectionOwned,
}

// A projection named like a generated item.
#[moorage(project = __Named, project_ref = NamedMustNotImplDrop)]
struct Named {
    #[pin]
    a: u8,
}

// Constants and const parameters named like the bindings and locals of
// older versions, and one named with the generated prefix, which the input
// writes and the prefix then avoids.
#[allow(non_upper_case_globals)]
mod shadowing {
    use moorage::moorage;

    pub const __0: u8 = 0;
    pub const __this: u8 = 0;
    pub const __guard: u8 = 0;
    pub const __result: u8 = 0;
    pub const __self_ptr: u8 = 0;
    pub const __replacement: u8 = 0;
    pub const __pinned_self: u8 = 0;

    #[moorage(project = EnumProj, project_replace = EnumOwn)]
    pub enum Enum<const __moorage_0: usize> {
        A(#[pin] u8, u16),
        B { value: [u8; __moorage_0] },
    }

    #[moorage(project_replace)]
    pub struct Replaced {
        #[pin]
        a: u8,
        b: u8,
    }

    #[moorage(PinnedDrop)]
    pub struct Struct {
        #[pin]
        a: u8,
    }

    #[moorage::pinned_drop]
    impl PinnedDrop for Struct {
        fn drop(self: core::pin::Pin<&mut Self>) {
            let _ = self.project().a;
        }
    }
}

// A drop hook whose body writes the names the rewrite declares.
#[moorage(PinnedDrop)]
struct Hooked {
    #[pin]
    a: u8,
}

#[pinned_drop]
impl PinnedDrop for Hooked {
    fn drop(self: Pin<&mut Self>) {
        fn __drop_inner() {}
        struct __DropInner;
        let __self = 1;
        __drop_inner();
        let _ = (__self, __DropInner, self.project().a);
    }
}

// Names the user's item allows, in a crate that denies them.
#[allow(non_camel_case_types, non_snake_case)]
#[moorage(project = lower_proj, project_replace = lower_own)]
enum lower_case {
    variant_a { #[pin] Field: u8 },
    variant_b(u8),
}

#[allow(non_snake_case)]
#[moorage]
struct SnakeFields {
    #[pin]
    Pinned: u8,
    Unpinned: u8,
}
