#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private(project = TupleProj, project_ref = TupleProjRef, project_replace = TupleProjOwn, UnsafeUnpin))]
struct Tuple<T, U>(#[pin] T, U)
where
    T: Copy;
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
#[allow(dead_code)]
#[allow(clippy::mut_mut)]
#[allow(clippy::missing_docs_in_private_items)]
struct TupleProj<'pin, T, U>(::moorage::__private::Pin<&'pin mut (T)>, &'pin mut (U))
where
    T: Copy,
    Tuple<T, U>: 'pin;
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
#[allow(dead_code)]
#[allow(clippy::ref_option_ref)]
#[allow(clippy::missing_docs_in_private_items)]
struct TupleProjRef<'pin, T, U>(::moorage::__private::Pin<&'pin (T)>, &'pin (U))
where
    T: Copy,
    Tuple<T, U>: 'pin;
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
#[allow(dead_code)]
#[allow(clippy::missing_docs_in_private_items)]
struct TupleProjOwn<T, U>(::moorage::__private::PhantomData<T>, U)
where
    T: Copy;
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
    impl<T, U> Tuple<T, U>
    where
        T: Copy,
    {
        #[allow(dead_code)]
        #[inline]
        fn project<'pin>(self: ::moorage::__private::Pin<&'pin mut Self>) -> TupleProj<'pin, T, U> {
            unsafe {
                let Self(__0, __1) = ::moorage::__private::Pin::get_unchecked_mut(self);
                TupleProj(::moorage::__private::Pin::new_unchecked(__0), __1)
            }
        }
        #[allow(dead_code)]
        #[allow(clippy::missing_const_for_fn)]
        #[inline]
        fn project_ref<'pin>(
            self: ::moorage::__private::Pin<&'pin Self>,
        ) -> TupleProjRef<'pin, T, U> {
            unsafe {
                let Self(__0, __1) = ::moorage::__private::Pin::get_ref(self);
                TupleProjRef(::moorage::__private::Pin::new_unchecked(__0), __1)
            }
        }
        #[allow(dead_code)]
        #[inline]
        fn project_replace(
            self: ::moorage::__private::Pin<&mut Self>,
            __replacement: Self,
        ) -> TupleProjOwn<T, U> {
            unsafe {
                let __self_ptr: *mut Self = ::moorage::__private::Pin::get_unchecked_mut(self);
                let __guard =
                    ::moorage::__private::UnsafeOverwriteGuard::new(__self_ptr, __replacement);
                let Self(__0, __1) = &mut *__self_ptr;
                let __result = TupleProjOwn(
                    ::moorage::__private::PhantomData,
                    ::moorage::__private::ptr::read(__1),
                );
                {
                    let __guard = ::moorage::__private::UnsafeDropInPlaceGuard::new(__0);
                }
                __result
            }
        }
    }
    #[forbid(unaligned_references, safe_packed_borrows)]
    fn __assert_not_repr_packed<T, U>(__this: &Tuple<T, U>)
    where
        T: Copy,
    {
        let _ = &__this.0;
        let _ = &__this.1;
    }
    impl<'pin, T, U> ::moorage::__private::Unpin for Tuple<T, U>
    where
        T: Copy,
        ::moorage::__private::Wrapper<'pin, Self>: ::moorage::UnsafeUnpin,
    {
    }
    trait TupleMustNotImplDrop {}
    #[allow(clippy::drop_bounds, drop_bounds)]
    impl<T: ::moorage::__private::Drop> TupleMustNotImplDrop for T {}
    impl<T, U> TupleMustNotImplDrop for Tuple<T, U> where T: Copy {}
    #[doc(hidden)]
    impl<T, U> ::moorage::__private::PinnedDrop for Tuple<T, U>
    where
        T: Copy,
    {
        unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {}
    }
};
