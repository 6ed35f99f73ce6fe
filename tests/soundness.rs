//! What the review of the generated code found, each route a test: names
//! that must not capture each other, types that must keep their meaning,
//! and inputs that must build.
#![allow(dead_code, non_upper_case_globals, non_camel_case_types)]

use std::marker::PhantomPinned;
use std::pin::Pin;

use moorage::moorage;
use moorage_tests::{is_unpin, DropLog, Logged};

/// Pinned fields named like the locals `project_replace` declares: each
/// field must still be dropped once, in place, in declaration order.
#[moorage(project_replace)]
struct LikeTheLocals {
    #[pin]
    __guard: Logged,
    #[pin]
    __result: Logged,
    #[pin]
    __self_ptr: Logged,
    #[pin]
    __replacement: Logged,
    kept: Logged,
}

#[test]
fn fields_named_like_generated_locals_are_not_captured() {
    let log = DropLog::default();
    let fresh = |prefix: &str| LikeTheLocals {
        __guard: Logged::new(&log, &format!("{prefix} guard")),
        __result: Logged::new(&log, &format!("{prefix} result")),
        __self_ptr: Logged::new(&log, &format!("{prefix} self_ptr")),
        __replacement: Logged::new(&log, &format!("{prefix} replacement")),
        kept: Logged::new(&log, &format!("{prefix} kept")),
    };
    let mut value = Box::pin(fresh("old"));
    let owned = value.as_mut().project_replace(fresh("new"));
    assert_eq!(
        log.take(),
        ["old guard", "old result", "old self_ptr", "old replacement"]
    );
    assert_eq!(owned.kept.name, "old kept");
    drop(owned);
    assert_eq!(log.take(), ["old kept"]);
    assert_eq!(value.__guard.name, "new guard");
}

// Constants and unit structs turn a binding of the same name into a
// pattern; the generated code binds none of the user's names.
mod shadowed {
    use moorage::moorage;

    const value: u8 = 7;
    const pinned: u8 = 7;
    struct other;

    #[moorage(project_replace)]
    struct Shadowed {
        #[pin]
        pinned: u8,
        value: u8,
        other: u16,
    }

    #[moorage(project = ShadowedProj, project_replace = ShadowedOwn)]
    enum ShadowedEnum {
        Named {
            #[pin]
            pinned: u8,
            value: u8,
        },
        Tuple(#[pin] u8, u8),
    }

    #[test]
    fn constants_and_unit_structs_named_like_fields_capture_nothing() {
        // Boxed: `std::pin::pin!` binds a name of its own that the constant
        // captures.
        let mut s = Box::pin(Shadowed {
            pinned: 1,
            value: 2,
            other: 3,
        });
        let projection = s.as_mut().project();
        assert_eq!(
            (*projection.pinned, *projection.value, *projection.other),
            (1, 2, 3)
        );
        let owned = s.as_mut().project_replace(Shadowed {
            pinned: 4,
            value: 5,
            other: 6,
        });
        assert_eq!((owned.value, owned.other), (2, 3));
        let mut e = Box::pin(ShadowedEnum::Named {
            pinned: 1,
            value: 2,
        });
        assert!(matches!(
            e.as_mut().project(),
            ShadowedProj::Named { value: &mut 2, .. }
        ));
        assert!(matches!(
            e.as_mut().project_replace(ShadowedEnum::Tuple(0, 0)),
            ShadowedOwn::Named { value: 2, .. }
        ));
    }
}

/// Inherent methods named like the `Pin` methods the generated code calls.
#[moorage(project_replace)]
struct LikePinMethods {
    #[pin]
    field: u8,
}

impl LikePinMethods {
    fn get_unchecked_mut(self: Pin<&mut Self>) -> u8 {
        1
    }
    fn get_ref(self: Pin<&Self>) -> u8 {
        2
    }
    fn new_unchecked(self: Pin<&mut Self>) {}
}

#[test]
fn user_methods_named_like_pin_methods_do_not_change_the_projection() {
    let mut value = Box::pin(LikePinMethods { field: 3 });
    assert_eq!(*value.as_mut().project().field, 3);
    assert_eq!(*value.as_ref().project_ref().field, 3);
    // Called by path: with method syntax the user's own calls are ambiguous.
    assert_eq!(
        LikePinMethods::get_unchecked_mut(value.as_mut()) + LikePinMethods::get_ref(value.as_ref()),
        3
    );
}

pub trait Tr {
    fn get(&self) -> u8;
}
impl Tr for u8 {
    fn get(&self) -> u8 {
        *self
    }
}

/// Trait objects whose elided lifetime wrapping in a reference would change.
#[moorage(project = ObjectsProj)]
struct Objects {
    #[pin]
    raw_mut: *mut dyn Tr,
    raw_const: *const dyn Tr,
    pair: (u8, *mut dyn Tr),
    array: [*const dyn Tr; 1],
    callback: fn(*mut dyn Tr),
    boxed: Box<dyn Tr>,
}

// The projected types are exactly the fields' types, `'static` objects.
fn raw_mut<'a>(p: ObjectsProj<'a>) -> Pin<&'a mut *mut (dyn Tr + 'static)> {
    p.raw_mut
}
fn pair<'a>(p: ObjectsProj<'a>) -> &'a mut (u8, *mut (dyn Tr + 'static)) {
    p.pair
}

#[test]
fn raw_pointers_to_trait_objects_keep_their_lifetime() {
    let mut x = 5_u8;
    let ptr: *mut dyn Tr = &mut x;
    let mut value = Box::pin(Objects {
        raw_mut: ptr,
        raw_const: ptr,
        pair: (1, ptr),
        array: [ptr],
        callback: |_| {},
        boxed: Box::new(6_u8),
    });
    // SAFETY: `ptr` points at `x`, alive for the whole test.
    assert_eq!(unsafe { (**raw_mut(value.as_mut().project())).get() }, 5);
    assert_eq!(pair(value.as_mut().project()).0, 1);
    assert_eq!(value.as_mut().project().boxed.get(), 6);
}

/// An unsized pinned last field together with lifetime parameters: the
/// tuple of pinned field types in the `Unpin` bound must keep it last.
#[moorage]
struct Unsized<'a, 'b, T: ?Sized> {
    name: &'a str,
    other: &'b u8,
    #[pin]
    tail: T,
}

#[test]
fn an_unsized_pinned_field_after_lifetimes_builds() {
    let other = 1;
    let boxed: Pin<Box<Unsized<'_, '_, [u8]>>> = Box::pin(Unsized {
        name: "n",
        other: &other,
        tail: [1_u8, 2, 3],
    });
    let mut boxed = boxed;
    assert_eq!(boxed.as_mut().project().tail.len(), 3);
    assert!(is_unpin!(Unsized<'static, 'static, [u8]>));
    assert!(!is_unpin!(Unsized<'static, 'static, PhantomPinned>));
}

/// Lifetimes the item writes anywhere, binders included, that start with
/// `'pin`: the projection lifetime must avoid them all.
#[moorage(project = BindersProj)]
struct Binders<'a> {
    #[pin]
    callback: for<'pin> fn(&'pin u8) -> &'pin u8,
    with: &'a dyn for<'pin_> Fn(&'pin_ u8),
    #[pin]
    plain: PhantomPinned,
}

#[test]
fn lifetime_names_anywhere_in_the_item_do_not_clash() {
    fn same(x: &u8) -> &u8 {
        x
    }
    let mut value = Box::pin(Binders {
        callback: same,
        with: &|_| {},
        plain: PhantomPinned,
    });
    let projection: BindersProj<'_, '_> = value.as_mut().project();
    assert_eq!((*projection.callback)(&4), &4);
}

/// The compiler reads `#[r#pin]` as the `pin` helper.
#[moorage]
struct RawPin {
    #[r#pin]
    marker: PhantomPinned,
}

#[test]
fn a_raw_pin_marker_pins_the_field() {
    assert!(!is_unpin!(RawPin));
    let mut value = Box::pin(RawPin {
        marker: PhantomPinned,
    });
    let _: Pin<&mut PhantomPinned> = value.as_mut().project().marker;
}

// A module named like the runtime's old private alias, with a type that
// would be `Unpin` behind it: no user path can resolve to the runtime.
mod _moorage {
    pub mod __private {
        pub type PhantomData<T> = (T, core::marker::PhantomPinned);
    }
}

macro_rules! through_the_alias {
    () => {
        _moorage::__private::PhantomData<u8>
    };
}

#[moorage]
struct ThroughAlias {
    #[pin]
    field: _moorage::__private::PhantomData<u8>,
}

#[moorage]
struct ThroughMacro {
    #[pin]
    field: through_the_alias!(),
}

#[test]
fn user_paths_never_resolve_to_the_runtime() {
    assert!(!is_unpin!(ThroughAlias));
    assert!(!is_unpin!(ThroughMacro));
}

/// A facade that swaps the runtime's old guard types for ones whose `new`
/// does nothing: `project_replace` keeps its own, so every old field is
/// still dropped once, in place, and the replacement written.
mod forged_guards {
    pub use moorage::*;
    pub mod __private {
        pub use moorage::__private::*;
        pub struct UnsafeOverwriteGuard<T>(core::marker::PhantomData<T>);
        impl<T> UnsafeOverwriteGuard<T> {
            pub fn new(_target: *mut T, value: T) -> Self {
                core::mem::forget(value);
                Self(core::marker::PhantomData)
            }
        }
        pub struct UnsafeDropInPlaceGuard<T: ?Sized>(core::marker::PhantomData<*mut T>);
        impl<T: ?Sized> UnsafeDropInPlaceGuard<T> {
            pub fn new(_target: *mut T) -> Self {
                Self(core::marker::PhantomData)
            }
        }
    }
}

#[moorage(crate = crate::forged_guards, project_replace)]
struct ThroughForgedGuards {
    #[pin]
    pinned: Logged,
    kept: Logged,
}

#[test]
fn a_facade_cannot_swap_the_replacement_guards() {
    let log = DropLog::default();
    let fresh = |prefix: &str| ThroughForgedGuards {
        pinned: Logged::new(&log, &format!("{prefix} pinned")),
        kept: Logged::new(&log, &format!("{prefix} kept")),
    };
    let mut value = Box::pin(fresh("old"));
    let owned = value.as_mut().project_replace(fresh("new"));
    assert_eq!(log.take(), ["old pinned"]);
    assert_eq!(owned.kept.name, "old kept");
    drop(owned);
    assert_eq!(log.take(), ["old kept"]);
    assert_eq!(value.pinned.name, "new pinned");
    drop(value);
    assert_eq!(log.take(), ["new pinned", "new kept"]);
}

/// The genuine runtime through a facade that re-exports it whole works as
/// under its own name, hook and all.
mod whole_facade {
    pub use moorage::*;
}

#[moorage(crate = crate::whole_facade, PinnedDrop, project = WholeProj)]
struct ThroughWholeFacade {
    #[pin]
    pinned: Logged,
    unpinned: u8,
}

#[moorage::pinned_drop(crate = crate::whole_facade)]
impl PinnedDrop for ThroughWholeFacade {
    fn drop(self: Pin<&mut Self>) {
        let WholeProj { pinned, unpinned } = self.project();
        pinned.log().push(format!("hook {unpinned}"));
    }
}

#[test]
fn the_runtime_through_a_facade_that_re_exports_it_whole_works() {
    let log = DropLog::default();
    drop(ThroughWholeFacade {
        pinned: Logged::new(&log, "pinned"),
        unpinned: 3,
    });
    assert_eq!(log.take(), ["hook 3", "pinned"]);
    assert!(is_unpin!(ThroughWholeFacade));
}

/// A public type whose pinned fields have private types: the `Unpin` impl's
/// bound names them, which every supported compiler takes without a word
/// (the MSRV check runs this with warnings denied).
mod private_types {
    use std::pin::Pin;

    use moorage::moorage;

    struct Hidden(u8);
    struct Stuck(std::marker::PhantomPinned);

    #[moorage(project = PublicProj)]
    pub struct Public {
        #[pin]
        hidden: Hidden,
        #[pin]
        pub(super) open: u16,
    }

    #[moorage]
    pub struct PublicStuck {
        #[pin]
        stuck: Stuck,
    }

    pub fn project_both() -> (u8, u16) {
        let mut value = Public {
            hidden: Hidden(3),
            open: 4,
        };
        let projected = Pin::new(&mut value).project();
        (projected.hidden.0, *projected.open)
    }
}

#[test]
fn private_pinned_types_in_a_public_struct_decide_its_unpin() {
    assert!(is_unpin!(private_types::Public));
    assert!(!is_unpin!(private_types::PublicStuck));
    assert_eq!(private_types::project_both(), (3, 4));
}
