// `project_replace` moves the whole value: a struct that may be unsized is
// refused at the argument, in one clear message.
#![allow(unused_parens)]
use moorage::moorage;

#[moorage(project_replace)]
struct Param<T: ?Sized> {
    a: u8,
    #[pin]
    b: T,
}

#[moorage(project_replace = Owned)]
struct Slice {
    a: u8,
    b: [u8],
}

#[moorage(project_replace)]
struct Trait
where
    Self: Send,
{
    #[pin]
    a: dyn Send,
}

// However the last field's type is spelled: in parentheses, raw, or as the
// last element of a tuple, which may be unsized too.
#[moorage(project_replace)]
struct InATuple {
    a: u8,
    b: (u8, [u8]),
}

#[moorage(project_replace)]
struct Parenthesized<T: ?Sized> {
    #[pin]
    a: (T),
}

#[moorage(project_replace)]
struct ParenthesizedObject {
    a: (dyn Send),
}

#[moorage(project_replace)]
struct ParenthesizedSlice {
    a: ([u8]),
}

#[moorage(project_replace)]
struct RawStr {
    a: r#str,
}
