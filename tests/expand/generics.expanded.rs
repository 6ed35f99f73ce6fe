#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private(project_replace))]
pub struct r#Generic<'pin, 'a, T: Clone + 'a, const N: usize = 3, U = ()>
where
    U: Default,
    for<'b> &'b T: IntoIterator,
{
    #[pin]
    pub r#type: [T; N],
    pub(crate) borrowed: &'a U,
    next: Option<Box<Self>>,
    dynamic: Box<dyn Fn(&'pin u8) + Send>,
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
    pub(crate) struct __GenericProjection<
        'pin_,
        'pin,
        'a,
        T: Clone + 'a,
        const N: usize = 3,
        U = (),
    >
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
        r#Generic<'pin, 'a, T, N, U>: 'pin_,
    {
        pub r#type: ::moorage::__private::Pin<&'pin_ mut ::moorage::__private::Same<[T; N]>>,
        pub(crate) borrowed: &'pin_ mut (&'a U),
        next: &'pin_ mut (Option<Box<r#Generic<'pin, 'a, T, N, U>>>),
        dynamic: &'pin_ mut (Box<dyn Fn(&'pin u8) + Send>),
    }
    #[allow(dead_code)]
    #[allow(clippy::ref_option_ref)]
    #[allow(clippy::missing_docs_in_private_items)]
    pub(crate) struct __GenericProjectionRef<
        'pin_,
        'pin,
        'a,
        T: Clone + 'a,
        const N: usize = 3,
        U = (),
    >
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
        r#Generic<'pin, 'a, T, N, U>: 'pin_,
    {
        pub r#type: ::moorage::__private::Pin<&'pin_ ::moorage::__private::Same<[T; N]>>,
        pub(crate) borrowed: &'pin_ (&'a U),
        next: &'pin_ (Option<Box<r#Generic<'pin, 'a, T, N, U>>>),
        dynamic: &'pin_ (Box<dyn Fn(&'pin u8) + Send>),
    }
    #[allow(dead_code)]
    #[allow(clippy::missing_docs_in_private_items)]
    pub(crate) struct __GenericProjectionOwned<'pin, 'a, T: Clone + 'a, const N: usize = 3, U = ()>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
        pub r#type: ::moorage::__private::PhantomData<[T; N]>,
        pub(crate) borrowed: &'a U,
        next: Option<Box<r#Generic<'pin, 'a, T, N, U>>>,
        dynamic: Box<dyn Fn(&'pin u8) + Send>,
    }
    impl<'pin, 'a, T: Clone + 'a, const N: usize, U> r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
        #[allow(dead_code)]
        #[inline]
        pub(crate) fn project<'pin_>(
            self: ::moorage::__private::Pin<&'pin_ mut Self>,
        ) -> __GenericProjection<'pin_, 'pin, 'a, T, N, U> {
            unsafe {
                let Self {
                    r#type: __0,
                    borrowed: __1,
                    next: __2,
                    dynamic: __3,
                } = ::moorage::__private::Pin::get_unchecked_mut(self);
                __GenericProjection {
                    r#type: ::moorage::__private::Pin::new_unchecked(__0),
                    borrowed: __1,
                    next: __2,
                    dynamic: __3,
                }
            }
        }
        #[allow(dead_code)]
        #[allow(clippy::missing_const_for_fn)]
        #[inline]
        pub(crate) fn project_ref<'pin_>(
            self: ::moorage::__private::Pin<&'pin_ Self>,
        ) -> __GenericProjectionRef<'pin_, 'pin, 'a, T, N, U> {
            unsafe {
                let Self {
                    r#type: __0,
                    borrowed: __1,
                    next: __2,
                    dynamic: __3,
                } = ::moorage::__private::Pin::get_ref(self);
                __GenericProjectionRef {
                    r#type: ::moorage::__private::Pin::new_unchecked(__0),
                    borrowed: __1,
                    next: __2,
                    dynamic: __3,
                }
            }
        }
        #[allow(dead_code)]
        #[inline]
        pub(crate) fn project_replace(
            self: ::moorage::__private::Pin<&mut Self>,
            __replacement: Self,
        ) -> __GenericProjectionOwned<'pin, 'a, T, N, U> {
            unsafe {
                let __self_ptr: *mut Self = ::moorage::__private::Pin::get_unchecked_mut(self);
                let __guard =
                    ::moorage::__private::UnsafeOverwriteGuard::new(__self_ptr, __replacement);
                let Self {
                    r#type: __0,
                    borrowed: __1,
                    next: __2,
                    dynamic: __3,
                } = &mut *__self_ptr;
                let __result = __GenericProjectionOwned {
                    r#type: ::moorage::__private::PhantomData,
                    borrowed: ::moorage::__private::ptr::read(__1),
                    next: ::moorage::__private::ptr::read(__2),
                    dynamic: ::moorage::__private::ptr::read(__3),
                };
                {
                    let __guard = ::moorage::__private::UnsafeDropInPlaceGuard::new(__0);
                }
                __result
            }
        }
    }
    #[forbid(unaligned_references, safe_packed_borrows)]
    fn __assert_not_repr_packed<'pin, 'a, T: Clone + 'a, const N: usize, U>(
        __this: &r#Generic<'pin, 'a, T, N, U>,
    ) where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
        let _ = &__this.r#type;
        let _ = &__this.borrowed;
        let _ = &__this.next;
        let _ = &__this.dynamic;
    }
    #[allow(missing_debug_implementations)]
    pub struct __Generic<'pin_, 'pin, 'a, T: Clone + 'a, const N: usize = 3, U = ()>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
        __moorage_use_generics: ::moorage::__private::AlwaysUnpin<
            'pin_,
            (
                ::moorage::__private::PhantomData<T>,
                ::moorage::__private::PhantomData<U>,
            ),
        >,
        __lifetime0: &'pin (),
        __lifetime1: &'a (),
        __field0: [T; N],
    }
    impl<'pin_, 'pin, 'a, T: Clone + 'a, const N: usize, U> ::moorage::__private::Unpin
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
        ::moorage::__private::Wrapper<'pin_, __Generic<'pin_, 'pin, 'a, T, N, U>>:
            ::moorage::__private::Unpin,
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin_, 'pin, 'a, T: Clone + 'a, const N: usize, U> ::moorage::UnsafeUnpin
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
        ::moorage::__private::Wrapper<'pin_, __Generic<'pin_, 'pin, 'a, T, N, U>>:
            ::moorage::__private::Unpin,
    {
    }
    trait GenericMustNotImplDrop {}
    #[allow(clippy::drop_bounds, drop_bounds)]
    impl<T: ::moorage::__private::Drop> GenericMustNotImplDrop for T {}
    impl<'pin, 'a, T: Clone + 'a, const N: usize, U> GenericMustNotImplDrop
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
    }
    #[doc(hidden)]
    impl<'pin, 'a, T: Clone + 'a, const N: usize, U> ::moorage::__private::PinnedDrop
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
        unsafe fn drop(self: ::moorage::__private::Pin<&mut Self>) {}
    }
};
