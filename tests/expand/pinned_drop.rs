// A type with a drop hook, and the hook: `mut self`, a where clause, `Self`
// in expressions and patterns, qualified paths, nested items left alone,
// `macro_rules!` in the body, macros with and without `fn`.
#[moorage(PinnedDrop)]
pub struct Foo<T>
where
    T: Clone,
{
    #[pin]
    field: T,
}

#[pinned_drop]
impl<T> PinnedDrop for Foo<T>
where
    T: Clone,
{
    fn drop(mut self: Pin<&mut Self>) {
        Self::tidy(&self);
        let Self { field } = &*self;
        let _ = Self { field: field.clone() };
        let _ = <Self as Clone>::clone;
        fn nested(this: &Foo<u8>) -> Self {
            Self::helper(this)
        }
        impl Bar {
            fn method(&self) -> Self {
                Self
            }
        }
        macro_rules! again {
            () => {
                self.field.clone()
            };
        }
        let _ = again!();
        println!("{:p}", self);
        keep! { fn inner(self) {} Self }
    }
}
