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
    clippy::drop_bounds,
    clippy::large_enum_variant,
    clippy::missing_const_for_fn,
    clippy::missing_docs_in_private_items,
    clippy::missing_inline_in_public_items,
    clippy::mut_mut,
    clippy::pattern_type_mismatch,
    clippy::redundant_pub_crate,
    clippy::ref_option_ref,
    clippy::semicolon_if_nothing_returned,
    clippy::type_repetition_in_bounds,
    clippy::use_self,
    clippy::used_underscore_binding
)]
const _: () = {
    impl<T> Enum<T> {}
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
    trait EnumMustNotImplDrop {}
    impl<T: ::core::ops::Drop> EnumMustNotImplDrop for T {}
    impl<T> EnumMustNotImplDrop for Enum<T> {}
};
