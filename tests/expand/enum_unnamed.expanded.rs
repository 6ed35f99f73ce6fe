#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private(! Unpin))]
enum Enum<T> {
    A(#[pin] T, u8),
    B,
}
#[allow(
    box_pointers,
    dead_code,
    deprecated,
    drop_bounds,
    explicit_outlives_requirements,
    missing_debug_implementations,
    nonstandard_style,
    single_use_lifetimes,
    unreachable_pub,
    unused_qualifications,
    unused_tuple_struct_fields,
    variant_size_differences,
    clippy::all,
    clippy::pedantic,
    clippy::nursery,
    clippy::restriction
)]
const _: () = {
    const _: () = {
        impl<T> Enum<T> {}
    };
    #[doc(hidden)]
    impl<'pin, T> ::core::marker::Unpin for Enum<T> where
        ::core::marker::PhantomData<(&'pin (), ::core::marker::PhantomPinned)>:
            ::core::marker::Unpin
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin, T> ::moorage::UnsafeUnpin for Enum<T>
    where
        ::core::marker::PhantomData<(&'pin (), ::core::marker::PhantomPinned)>:
            ::core::marker::Unpin,
    {
        const __MOORAGE_GENUINE: () = ();
    }
    const _: () = {
        trait EnumMustNotImplDrop: ::core::borrow::Borrow<Self> {}
        impl<T: ?::core::marker::Sized + ::core::ops::Drop> EnumMustNotImplDrop for T {}
        impl<T> EnumMustNotImplDrop for Enum<T> {}
    };
};
