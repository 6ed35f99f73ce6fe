//! The token bridge, end to end: items pass through `#[moorage]` and
//! `#[pinned_drop]`, every kind of token tree included, some handed back as
//! the compiler's own and some rebuilt by the core, so the program below
//! compiles and computes what it says.

#![allow(dead_code)]

use std::fmt::Debug;
use std::pin::Pin;

use moorage::{moorage, pinned_drop};

/// A doc comment with "quotes", a backslash \ and a tab	in it.
#[moorage]
#[derive(Debug, PartialEq)]
pub struct Literals<'a, T: ?Sized + 'a, const N: usize = 3> {
    r#type: &'a T,
    bytes: [u8; N],
    text: &'static str,
}

#[moorage]
enum Shapes {
    Unit,
    Tuple(u8, char),
    Named { raw: &'static str, float: f64 },
}

const LIT: (&str, &[u8], char, u8, f64, u32, i64, &core::ffi::CStr) = (
    r#"raw "string""#,
    br"raw\bytes",
    '\u{1F600}',
    b'\n',
    1_000.5e-3_f64,
    0x1F_u32,
    -0o17,
    c"c\"str",
);

macro_rules! fragments {
    ($vis:vis struct $name:ident($t:ty); $e:expr; $l:lifetime) => {
        #[moorage]
        $vis struct $name<$l>(pub $t, pub &$l [u8; $e]);
    };
}

// Empty `$vis` and every other fragment kind arrive in invisible groups.
fragments!(struct FromFragments(Vec<(u8, u16)>); 1 + 1; 'x);
fragments!(pub(crate) struct FromFragmentsPub(Option<&'static str>); 2 * 2; 'y);

#[moorage(PinnedDrop)]
struct Hooked<'a> {
    #[pin]
    seen: &'a std::cell::Cell<(u8, char, &'static str)>,
}

// The body is rewritten token by token inside the macro calls (`self`
// becomes `__self`), so literals travel both ways.
#[pinned_drop]
impl PinnedDrop for Hooked<'_> {
    fn drop(self: Pin<&mut Self>) {
        let text: &'static str = concat!("r\"", r#"a\b"#, '\'', "\u{e9}");
        self.seen.set((b'\x07' + 0x1_u8, 'é', text));
        assert_eq!(format!("{:?}", self.seen.get().0), "8");
    }
}

// A type fragment keeps its grouping only inside the compiler's own
// streams: rebuilt from its trees, `&'static $t` would read as
// `&'static dyn Debug + Sync`, which does not parse. The item has no
// attributes of its own, so its trees can come back as the one stream they
// are.
macro_rules! shown_with_fragment {
    ($name:ident, $t:ty) => {
        #[moorage]
        struct $name<'a, T: ?Sized + 'a = &'static $t>
        where
            &'static $t: Copy,
        {
            #[pin]
            shown: &'a T,
        }
    };
}

shown_with_fragment!(FragmentShown, dyn Debug + Sync);

#[test]
fn items_pass_through_with_every_kind_of_token() {
    let value = 5_u16;
    let literals: Literals<'_, u16> = Literals {
        r#type: &value,
        bytes: *b"a\0z",
        text: "é\"\\",
    };
    assert_eq!(*literals.r#type, 5);
    assert_eq!(literals.bytes, [b'a', 0, b'z']);
    assert_eq!(literals.text.chars().count(), 3);

    let shapes = [
        Shapes::Unit,
        Shapes::Tuple(1, 'x'),
        Shapes::Named {
            raw: r"\n",
            float: 0.5,
        },
    ];
    assert!(matches!(shapes[2], Shapes::Named { raw, .. } if raw.len() == 2));

    assert_eq!(LIT.0, "raw \"string\"");
    assert_eq!(LIT.1, b"raw\\bytes");
    assert_eq!(LIT.2 as u32, 0x1F600);
    assert_eq!((LIT.3, LIT.5, LIT.6), (10, 31, -15));
    assert!((LIT.4 - 1.0005).abs() < 1e-12);
    assert_eq!(LIT.7.to_bytes(), b"c\"str");

    let data = [0_u8; 2];
    let fragments = FromFragments(vec![(1, 2)], &data);
    assert_eq!((fragments.0.len(), fragments.1.len()), (1, 2));
    let data = [0_u8; 4];
    assert_eq!(FromFragmentsPub(Some("s"), &data).1.len(), 4);

    let seen = std::cell::Cell::new((0, ' ', ""));
    drop(Hooked { seen: &seen });
    assert_eq!(seen.get(), (8, 'é', "r\"a\\b'é"));
}

#[test]
fn fragments_keep_their_grouping() {
    let five: &'static (dyn Debug + Sync) = &5_u8;
    let mut shown: FragmentShown<'_> = FragmentShown { shown: &five };
    let projected = Pin::new(&mut shown).project();
    assert_eq!(format!("{:?}", projected.shown), "5");
}
