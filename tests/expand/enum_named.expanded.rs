#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private(project = EnumProj, project_ref = EnumProjRef, project_replace = EnumProjOwn))]
pub enum Enum<T, U> {
    Tuple(#[pin] T, U),
    Named {
        #[pin]
        pinned: T,
        unpinned: U,
    },
    Empty {},
    Unit,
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
#[allow(dead_code)]
#[allow(clippy::mut_mut)]
#[allow(clippy::missing_docs_in_private_items)]
pub(crate) enum EnumProj<'pin, T, U>
where
    Enum<T, U>: 'pin,
{
    Tuple(::moorage::__private::Pin<&'pin mut (T)>, &'pin mut (U)),
    Named {
        pinned: ::moorage::__private::Pin<&'pin mut (T)>,
        unpinned: &'pin mut (U),
    },
    Empty {},
    Unit,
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
#[allow(dead_code)]
#[allow(clippy::ref_option_ref)]
#[allow(clippy::missing_docs_in_private_items)]
pub(crate) enum EnumProjRef<'pin, T, U>
where
    Enum<T, U>: 'pin,
{
    Tuple(::moorage::__private::Pin<&'pin (T)>, &'pin (U)),
    Named {
        pinned: ::moorage::__private::Pin<&'pin (T)>,
        unpinned: &'pin (U),
    },
    Empty {},
    Unit,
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
#[allow(dead_code)]
#[allow(clippy::missing_docs_in_private_items)]
#[allow(variant_size_differences)]
#[allow(clippy::large_enum_variant)]
pub(crate) enum EnumProjOwn<T, U> {
    Tuple(::moorage::__private::PhantomData<T>, U),
    Named {
        pinned: ::moorage::__private::PhantomData<T>,
        unpinned: U,
    },
    Empty {},
    Unit,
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
    impl<T, U> Enum<T, U> {
        #[allow(dead_code)]
        #[inline]
        pub(crate) fn project<'pin>(
            self: ::moorage::__private::Pin<&'pin mut Self>,
        ) -> EnumProj<'pin, T, U> {
            unsafe {
                match ::moorage::__private::Pin::get_unchecked_mut(self) {
                    Self::Tuple(__0, __1) => {
                        EnumProj::Tuple(::moorage::__private::Pin::new_unchecked(__0), __1)
                    }
                    Self::Named {
                        pinned: __0,
                        unpinned: __1,
                    } => EnumProj::Named {
                        pinned: ::moorage::__private::Pin::new_unchecked(__0),
                        unpinned: __1,
                    },
                    Self::Empty {} => EnumProj::Empty {},
                    Self::Unit => EnumProj::Unit,
                }
            }
        }
        #[allow(dead_code)]
        #[allow(clippy::missing_const_for_fn)]
        #[inline]
        pub(crate) fn project_ref<'pin>(
            self: ::moorage::__private::Pin<&'pin Self>,
        ) -> EnumProjRef<'pin, T, U> {
            unsafe {
                match ::moorage::__private::Pin::get_ref(self) {
                    Self::Tuple(__0, __1) => {
                        EnumProjRef::Tuple(::moorage::__private::Pin::new_unchecked(__0), __1)
                    }
                    Self::Named {
                        pinned: __0,
                        unpinned: __1,
                    } => EnumProjRef::Named {
                        pinned: ::moorage::__private::Pin::new_unchecked(__0),
                        unpinned: __1,
                    },
                    Self::Empty {} => EnumProjRef::Empty {},
                    Self::Unit => EnumProjRef::Unit,
                }
            }
        }
        #[allow(dead_code)]
        #[inline]
        pub(crate) fn project_replace(
            self: ::moorage::__private::Pin<&mut Self>,
            __replacement: Self,
        ) -> EnumProjOwn<T, U> {
            unsafe {
                let __self_ptr: *mut Self = ::moorage::__private::Pin::get_unchecked_mut(self);
                let __guard =
                    ::moorage::__private::UnsafeOverwriteGuard::new(__self_ptr, __replacement);
                match &mut *__self_ptr {
                    Self::Tuple(__0, __1) => {
                        let __result = EnumProjOwn::Tuple(
                            ::moorage::__private::PhantomData,
                            ::moorage::__private::ptr::read(__1),
                        );
                        {
                            let __guard = ::moorage::__private::UnsafeDropInPlaceGuard::new(__0);
                        }
                        __result
                    }
                    Self::Named {
                        pinned: __0,
                        unpinned: __1,
                    } => {
                        let __result = EnumProjOwn::Named {
                            pinned: ::moorage::__private::PhantomData,
                            unpinned: ::moorage::__private::ptr::read(__1),
                        };
                        {
                            let __guard = ::moorage::__private::UnsafeDropInPlaceGuard::new(__0);
                        }
                        __result
                    }
                    Self::Empty {} => {
                        let __result = EnumProjOwn::Empty {};
                        {}
                        __result
                    }
                    Self::Unit => {
                        let __result = EnumProjOwn::Unit;
                        {}
                        __result
                    }
                }
            }
        }
    }
    #[allow(missing_debug_implementations)]
    pub struct __Enum<'pin, T, U> {
        __moorage_use_generics: ::moorage::__private::AlwaysUnpin<
            'pin,
            (
                ::moorage::__private::PhantomData<T>,
                ::moorage::__private::PhantomData<U>,
            ),
        >,
        __field0: T,
        __field1: T,
    }
    impl<'pin, T, U> ::moorage::__private::Unpin for Enum<T, U> where
        ::moorage::__private::Wrapper<'pin, __Enum<'pin, T, U>>: ::moorage::__private::Unpin
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin, T, U> ::moorage::UnsafeUnpin for Enum<T, U> where
        ::moorage::__private::Wrapper<'pin, __Enum<'pin, T, U>>: ::moorage::__private::Unpin
    {
    }
    trait EnumMustNotImplDrop {}
    #[allow(clippy::drop_bounds, drop_bounds)]
    impl<T: ::moorage::__private::Drop> EnumMustNotImplDrop for T {}
    impl<T, U> EnumMustNotImplDrop for Enum<T, U> {}
    #[doc(hidden)]
    impl<T, U> ::moorage::__private::PinnedDrop for Enum<T, U> {
        unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {}
    }
};
