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
    #[allow(unused_extern_crates)]
    extern crate moorage as _moorage;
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
        pub r#type: ::moorage::__private::Pin<&'pin_ mut ([T; N])>,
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
        pub r#type: ::moorage::__private::Pin<&'pin_ ([T; N])>,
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
            self: _moorage::__private::Pin<&'pin_ mut Self>,
        ) -> __GenericProjection<'pin_, 'pin, 'a, T, N, U> {
            unsafe {
                let Self {
                    r#type,
                    borrowed,
                    next,
                    dynamic,
                } = self.get_unchecked_mut();
                __GenericProjection {
                    r#type: _moorage::__private::Pin::new_unchecked(r#type),
                    borrowed,
                    next,
                    dynamic,
                }
            }
        }
        #[allow(dead_code)]
        #[allow(clippy::missing_const_for_fn)]
        #[inline]
        pub(crate) fn project_ref<'pin_>(
            self: _moorage::__private::Pin<&'pin_ Self>,
        ) -> __GenericProjectionRef<'pin_, 'pin, 'a, T, N, U> {
            unsafe {
                let Self {
                    r#type,
                    borrowed,
                    next,
                    dynamic,
                } = self.get_ref();
                __GenericProjectionRef {
                    r#type: _moorage::__private::Pin::new_unchecked(r#type),
                    borrowed,
                    next,
                    dynamic,
                }
            }
        }
        #[allow(dead_code)]
        #[inline]
        pub(crate) fn project_replace(
            self: _moorage::__private::Pin<&mut Self>,
            __replacement: Self,
        ) -> __GenericProjectionOwned<'pin, 'a, T, N, U> {
            unsafe {
                let __self_ptr: *mut Self = self.get_unchecked_mut();
                let __guard =
                    _moorage::__private::UnsafeOverwriteGuard::new(__self_ptr, __replacement);
                let Self {
                    r#type,
                    borrowed,
                    next,
                    dynamic,
                } = &mut *__self_ptr;
                let __result = __GenericProjectionOwned {
                    r#type: _moorage::__private::PhantomData,
                    borrowed: _moorage::__private::ptr::read(borrowed),
                    next: _moorage::__private::ptr::read(next),
                    dynamic: _moorage::__private::ptr::read(dynamic),
                };
                {
                    let __guard = _moorage::__private::UnsafeDropInPlaceGuard::new(r#type);
                }
                __result
            }
        }
    }
    #[forbid(unaligned_references, safe_packed_borrows)]
    fn __assert_not_repr_packed<'pin, 'a, T: Clone + 'a, const N: usize, U>(
        this: &r#Generic<'pin, 'a, T, N, U>,
    ) where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
        let _ = &this.r#type;
        let _ = &this.borrowed;
        let _ = &this.next;
        let _ = &this.dynamic;
    }
    #[allow(missing_debug_implementations)]
    pub struct __Generic<'pin_, 'pin, 'a, T: Clone + 'a, const N: usize = 3, U = ()>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
        __moorage_use_generics: _moorage::__private::AlwaysUnpin<
            'pin_,
            (
                _moorage::__private::PhantomData<T>,
                _moorage::__private::PhantomData<U>,
            ),
        >,
        __field0: [T; N],
        __lifetime0: &'pin (),
        __lifetime1: &'a (),
    }
    impl<'pin_, 'pin, 'a, T: Clone + 'a, const N: usize, U> _moorage::__private::Unpin
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
        __Generic<'pin_, 'pin, 'a, T, N, U>: _moorage::__private::Unpin,
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin_, 'pin, 'a, T: Clone + 'a, const N: usize, U> _moorage::UnsafeUnpin
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
        __Generic<'pin_, 'pin, 'a, T, N, U>: _moorage::__private::Unpin,
    {
    }
    trait GenericMustNotImplDrop {}
    #[allow(clippy::drop_bounds, drop_bounds)]
    impl<T: _moorage::__private::Drop> GenericMustNotImplDrop for T {}
    impl<'pin, 'a, T: Clone + 'a, const N: usize, U> GenericMustNotImplDrop
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
    }
    #[doc(hidden)]
    impl<'pin, 'a, T: Clone + 'a, const N: usize, U> _moorage::__private::PinnedDrop
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
    {
        unsafe fn drop(self: _moorage::__private::Pin<&mut Self>) {}
    }
};
