// `project_replace` moves the whole value: a struct that may be unsized is
// refused at the argument, in one clear message.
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
