//! What the generated projections do at run time.

use std::future::Future;
use std::marker::PhantomPinned;
use std::panic::{catch_unwind, AssertUnwindSafe};
use std::pin::Pin;
use std::task::{Context, Poll};

use moorage::moorage;
use moorage_tests::{block_on, is_unpin, DropLog, Logged};

#[moorage(project_replace)]
struct Named<T, U> {
    #[pin]
    pinned: T,
    unpinned: U,
}

#[moorage(project_replace)]
struct Tuple<T, U>(#[pin] T, U);

#[moorage(project = EnumProj, project_ref = EnumProjRef, project_replace = EnumProjOwn)]
enum Either<A, B> {
    Left(#[pin] A, B),
    Right {
        #[pin]
        pinned: A,
        unpinned: B,
    },
    Neither,
}

#[test]
fn structs_project_pinned_fields_pinned_and_the_others_plainly() {
    let mut named = Box::pin(Named {
        pinned: 1_u8,
        unpinned: String::from("a"),
    });
    let projection = named.as_mut().project();
    let pinned: Pin<&mut u8> = projection.pinned;
    *pinned.get_mut() += 1;
    projection.unpinned.push('b');
    let shared = named.as_ref().project_ref();
    let pinned: Pin<&u8> = shared.pinned;
    assert_eq!((*pinned, shared.unpinned.as_str()), (2, "ab"));

    let mut tuple = Box::pin(Tuple(1_u8, 2_u16));
    let projection = tuple.as_mut().project();
    let first: Pin<&mut u8> = projection.0;
    *first.get_mut() = 10;
    *projection.1 += 1;
    let shared = tuple.as_ref().project_ref();
    assert_eq!((*shared.0, *shared.1), (10, 3));
}

#[test]
fn enums_project_through_the_named_projection_enums() {
    let mut value = Box::pin(Either::<u8, u8>::Right {
        pinned: 1,
        unpinned: 2,
    });
    match value.as_mut().project() {
        EnumProj::Right { pinned, unpinned } => {
            *pinned.get_mut() = 5;
            *unpinned = 6;
        }
        EnumProj::Left(..) | EnumProj::Neither => unreachable!(),
    }
    assert!(
        matches!(value.as_ref().project_ref(), EnumProjRef::Right { pinned, unpinned: 6 } if *pinned == 5)
    );

    let mut left = Box::pin(Either::<u8, u8>::Left(1, 2));
    assert!(matches!(left.as_mut().project(), EnumProj::Left(first, &mut 2) if *first == 1));
    let mut neither = Box::pin(Either::<u8, u8>::Neither);
    assert!(matches!(neither.as_mut().project(), EnumProj::Neither));
}

#[test]
fn project_replace_drops_the_pinned_fields_in_place_and_moves_the_others_out() {
    let log = DropLog::default();
    {
        let mut value = Box::pin(Named {
            pinned: Logged::new(&log, "old pinned"),
            unpinned: Logged::new(&log, "old unpinned"),
        });
        let replacement = Named {
            pinned: Logged::new(&log, "new pinned"),
            unpinned: Logged::new(&log, "new unpinned"),
        };
        let owned = value.as_mut().project_replace(replacement);
        // The pinned field was dropped where it stood; the other left intact.
        assert_eq!(log.take(), ["old pinned"]);
        assert_eq!(owned.unpinned.name, "old unpinned");
        assert_eq!(value.pinned.name, "new pinned");
        drop(owned);
        assert_eq!(log.take(), ["old unpinned"]);
    }
    assert_eq!(log.take(), ["new pinned", "new unpinned"]);
}

#[moorage(project_replace)]
struct ThreePinned {
    #[pin]
    a: Logged,
    b: u8,
    #[pin]
    c: Logged,
    #[pin]
    d: Logged,
}

#[test]
fn pinned_fields_drop_in_declaration_order_exactly_once_even_when_one_panics() {
    let log = DropLog::default();
    let fresh = |prefix: &str| ThreePinned {
        a: Logged::new(&log, &format!("{prefix} a")),
        b: 0,
        c: Logged::new(&log, &format!("{prefix} c")).panicking(prefix == "old"),
        d: Logged::new(&log, &format!("{prefix} d")),
    };
    let mut value = Box::pin(fresh("old"));
    let new = fresh("new");
    let result = catch_unwind(AssertUnwindSafe(|| {
        value.as_mut().project_replace(new);
    }));
    assert!(result.is_err(), "the drop of `c` panics");
    // `c` panicked while dropping, `d` was dropped all the same, and the
    // replacement stands in place.
    assert_eq!(log.take(), ["old a", "old c", "old d"]);
    assert_eq!((value.a.name.as_str(), value.b), ("new a", 0));
    drop(value);
    assert_eq!(log.take(), ["new a", "new c", "new d"]);
}

#[test]
fn enum_project_replace_returns_the_variant_without_its_pinned_fields() {
    let log = DropLog::default();
    let mut value = Box::pin(Either::Left(
        Logged::new(&log, "pinned"),
        Logged::new(&log, "unpinned"),
    ));
    match value.as_mut().project_replace(Either::Neither) {
        EnumProjOwn::Left(_, unpinned) => {
            assert_eq!(log.take(), ["pinned"]);
            assert_eq!(unpinned.name, "unpinned");
        }
        EnumProjOwn::Right { .. } | EnumProjOwn::Neither => unreachable!(),
    }
    assert_eq!(log.take(), ["unpinned"]);
    assert!(matches!(
        value.as_mut().project_replace(Either::Neither),
        EnumProjOwn::Neither
    ));
}

#[moorage]
struct PinsPhantomPinned {
    #[pin]
    marker: PhantomPinned,
    plain: u8,
}

#[moorage]
struct PinsOnlyUnpin<T> {
    #[pin]
    value: T,
    marker: PhantomPinned,
}

#[moorage(!Unpin)]
struct NeverUnpin {
    #[pin]
    value: u8,
}

#[moorage(UnsafeUnpin)]
struct UnpinByHand<T> {
    #[pin]
    value: T,
}

// SAFETY: the bound requires `T: Unpin`, so moving the value moves no pinned
// field that could mind. `Clone` narrows it further, so that the tests can
// tell this bound from the one moorage would have generated.
unsafe impl<T: Unpin + Clone> moorage::UnsafeUnpin for UnpinByHand<T> {}

#[test]
fn unpin_is_given_only_when_deserved() {
    assert!(!is_unpin!(PinsPhantomPinned));
    // Unpinned fields do not count.
    assert!(is_unpin!(PinsOnlyUnpin<u8>));
    assert!(!is_unpin!(PinsOnlyUnpin<PhantomPinned>));
    assert!(!is_unpin!(NeverUnpin));
    assert!(is_unpin!(UnpinByHand<u8>));
    // `&mut u8` is `Unpin` but not `Clone`: the user's bound decides.
    assert!(!is_unpin!(UnpinByHand<&'static mut u8>));
}

/// A future combinator: runs `future`, then maps its output.
#[moorage(project = MapProj)]
struct Map<Fut, F> {
    #[pin]
    future: Fut,
    f: Option<F>,
}

impl<Fut: Future, F: FnOnce(Fut::Output) -> T, T> Future for Map<Fut, F> {
    type Output = T;

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<T> {
        let this = self.project();
        match this.future.poll(cx) {
            Poll::Ready(output) => {
                Poll::Ready((this.f.take().expect("polled after completion"))(output))
            }
            Poll::Pending => Poll::Pending,
        }
    }
}

/// Pending `left` times, then ready; `!Unpin`, so only a projection reaches it.
#[moorage]
struct Countdown {
    left: u32,
    #[pin]
    _pinned: PhantomPinned,
}

impl Future for Countdown {
    type Output = u32;

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<u32> {
        let this = self.project();
        if *this.left == 0 {
            return Poll::Ready(7);
        }
        *this.left -= 1;
        cx.waker().wake_by_ref();
        Poll::Pending
    }
}

#[test]
fn a_future_combinator_runs_on_a_minimal_executor() {
    let (value, polls) = block_on(Map {
        future: Countdown {
            left: 3,
            _pinned: PhantomPinned,
        },
        f: Some(|n: u32| n * 6),
    });
    assert_eq!((value, polls), (42, 4));
}

macro_rules! define_wrapper {
    ($vis:vis struct $name:ident<$t:ident> as $proj:ident { $field_vis:vis $field:ident: $ty:ty, $other:ident: $other_ty:ty }) => {
        #[moorage(project = $proj)]
        $vis struct $name<$t> {
            #[pin]
            $field_vis $field: $ty,
            $other: $other_ty,
        }
    };
}

mod fragments {
    use moorage::moorage;

    define_wrapper!(pub struct Wrapper<T> as WrapperProj { pub inner: Option<T>, count: usize });
    define_wrapper!(struct Private<T> as PrivateProj { inner: Vec<T>, count: u8 });

    pub const fn wrapper(inner: u8) -> Wrapper<u8> {
        Wrapper {
            inner: Some(inner),
            count: 0,
        }
    }

    pub fn touch(wrapper: core::pin::Pin<&mut Wrapper<u8>>) -> usize {
        let this: WrapperProj<'_, u8> = wrapper.project();
        *this.count += 1;
        *this.count
    }

    pub fn touch_private() -> u8 {
        let mut private = Box::pin(Private {
            inner: vec![1_u8],
            count: 1,
        });
        let this: PrivateProj<'_, u8> = private.as_mut().project();
        this.inner.len() as u8 + *this.count
    }
}

#[test]
fn types_made_by_macro_rules_from_fragments() {
    let mut wrapper = Box::pin(fragments::wrapper(1));
    assert_eq!(fragments::touch(wrapper.as_mut()), 1);
    assert_eq!(wrapper.inner, Some(1));
    assert_eq!(fragments::touch_private(), 2);
}

#[moorage]
struct List<T> {
    #[pin]
    next: Option<Box<Self>>,
    value: T,
}

#[test]
fn self_in_field_types_names_the_type() {
    let mut list = Box::pin(List {
        next: Some(Box::new(List {
            next: None,
            value: 2,
        })),
        value: 1,
    });
    let projection = list.as_mut().project();
    let next: Pin<&mut Option<Box<List<i32>>>> = projection.next;
    assert_eq!(next.as_ref().get_ref().as_ref().map(|n| n.value), Some(2));
    assert_eq!(*projection.value, 1);
}

/// Lifetimes, bounds, defaults, const parameters and where clauses together.
#[moorage(project = GenericProj, project_ref = GenericProjRef, project_replace = GenericProjOwn)]
pub struct Generic<'a, T: Clone + 'a, const N: usize = 2, U = ()>
where
    U: Default,
{
    #[pin]
    pub borrowed: &'a [T; N],
    other: U,
    dynamic: Box<dyn Fn() -> u8 + Send>,
}

#[test]
fn generics_of_every_kind_survive() {
    let array = [1_u8, 2];
    let mut value = Box::pin(Generic::<'_, u8> {
        borrowed: &array,
        other: (),
        dynamic: Box::new(|| 9),
    });
    let projection: GenericProj<'_, '_, u8> = value.as_mut().project();
    assert_eq!(projection.borrowed.len(), 2);
    assert_eq!((projection.dynamic)(), 9);
    assert_eq!(*projection.other, ());
    let owned = value.as_mut().project_replace(Generic {
        borrowed: &array,
        other: (),
        dynamic: Box::new(|| 1),
    });
    assert_eq!((owned.dynamic)(), 9);
    let GenericProjOwn {
        borrowed: _,
        other: (),
        dynamic: _,
    } = owned;
}
