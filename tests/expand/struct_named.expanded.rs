#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private())]
struct Struct<T, U> {
    #[pin]
    pinned: T,
    unpinned: U,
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
    #[allow(dead_code)]
    #[allow(clippy::mut_mut)]
    #[allow(clippy::missing_docs_in_private_items)]
    struct __StructProjection<'pin, T, U>
    where
        Struct<T, U>: 'pin,
    {
        pinned: ::moorage::__private::Pin<&'pin mut (T)>,
        unpinned: &'pin mut (U),
    }
    #[allow(dead_code)]
    #[allow(clippy::ref_option_ref)]
    #[allow(clippy::missing_docs_in_private_items)]
    struct __StructProjectionRef<'pin, T, U>
    where
        Struct<T, U>: 'pin,
    {
        pinned: ::moorage::__private::Pin<&'pin (T)>,
        unpinned: &'pin (U),
    }
    impl<T, U> Struct<T, U> {
        #[allow(dead_code)]
        #[inline]
        fn project<'pin>(
            self: ::moorage::__private::Pin<&'pin mut Self>,
        ) -> __StructProjection<'pin, T, U> {
            unsafe {
                let Self {
                    pinned: __0,
                    unpinned: __1,
                } = ::moorage::__private::Pin::get_unchecked_mut(self);
                __StructProjection {
                    pinned: ::moorage::__private::Pin::new_unchecked(__0),
                    unpinned: __1,
                }
            }
        }
        #[allow(dead_code)]
        #[allow(clippy::missing_const_for_fn)]
        #[inline]
        fn project_ref<'pin>(
            self: ::moorage::__private::Pin<&'pin Self>,
        ) -> __StructProjectionRef<'pin, T, U> {
            unsafe {
                let Self {
                    pinned: __0,
                    unpinned: __1,
                } = ::moorage::__private::Pin::get_ref(self);
                __StructProjectionRef {
                    pinned: ::moorage::__private::Pin::new_unchecked(__0),
                    unpinned: __1,
                }
            }
        }
    }
    #[forbid(unaligned_references, safe_packed_borrows)]
    fn __assert_not_repr_packed<T, U>(__this: &Struct<T, U>) {
        let _ = &__this.pinned;
        let _ = &__this.unpinned;
    }
    #[allow(missing_debug_implementations)]
    struct __Struct<'pin, T, U> {
        __moorage_use_generics: ::moorage::__private::AlwaysUnpin<
            'pin,
            (
                ::moorage::__private::PhantomData<T>,
                ::moorage::__private::PhantomData<U>,
            ),
        >,
        __field0: T,
    }
    impl<'pin, T, U> ::moorage::__private::Unpin for Struct<T, U> where
        ::moorage::__private::Wrapper<'pin, __Struct<'pin, T, U>>: ::moorage::__private::Unpin
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin, T, U> ::moorage::UnsafeUnpin for Struct<T, U> where
        ::moorage::__private::Wrapper<'pin, __Struct<'pin, T, U>>: ::moorage::__private::Unpin
    {
    }
    trait StructMustNotImplDrop {}
    #[allow(clippy::drop_bounds, drop_bounds)]
    impl<T: ::moorage::__private::Drop> StructMustNotImplDrop for T {}
    impl<T, U> StructMustNotImplDrop for Struct<T, U> {}
    #[doc(hidden)]
    impl<T, U> ::moorage::__private::PinnedDrop for Struct<T, U> {
        unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {}
    }
};
