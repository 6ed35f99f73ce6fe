#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private(! Unpin))]
enum Enum<T> {
    A(#[pin] T, u8),
    B,
}
#[allow(box_pointers)]
#[allow(deprecated)]
#[allow(explicit_outlives_requirements)]
#[allow(single_use_lifetimes)]
#[allow(unreachable_pub)]
#[allow(unused_tuple_struct_fields)]
#[allow(clippy::unknown_clippy_lints)]
#[allow(clippy::pattern_type_mismatch)]
#[allow(clippy::redundant_pub_crate)]
#[allow(clippy::type_repetition_in_bounds)]
#[allow(unused_qualifications)]
#[allow(clippy::semicolon_if_nothing_returned)]
#[allow(clippy::use_self)]
#[allow(clippy::used_underscore_binding)]
const _: () = {
    impl<T> Enum<T> {}
    #[doc(hidden)]
    impl<'pin, T> ::moorage::__private::Unpin for Enum<T> where
        ::moorage::__private::Wrapper<'pin, ::moorage::__private::PhantomPinned>:
            ::moorage::__private::Unpin
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin, T> ::moorage::UnsafeUnpin for Enum<T> where
        ::moorage::__private::Wrapper<'pin, ::moorage::__private::PhantomPinned>:
            ::moorage::__private::Unpin
    {
    }
    trait EnumMustNotImplDrop {}
    #[allow(clippy::drop_bounds, drop_bounds)]
    impl<T: ::moorage::__private::Drop> EnumMustNotImplDrop for T {}
    impl<T> EnumMustNotImplDrop for Enum<T> {}
    #[doc(hidden)]
    impl<T> ::moorage::__private::PinnedDrop for Enum<T> {
        unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {}
    }
};
