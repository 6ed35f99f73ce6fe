#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private(PinnedDrop))]
pub struct Foo<T>
where
    T: Clone,
{
    #[pin]
    field: T,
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
    pub(crate) struct __FooProjection<'pin, T>
    where
        T: Clone,
        Foo<T>: 'pin,
    {
        field: ::moorage::__private::Pin<&'pin mut (T)>,
    }
    #[allow(dead_code)]
    #[allow(clippy::ref_option_ref)]
    #[allow(clippy::missing_docs_in_private_items)]
    pub(crate) struct __FooProjectionRef<'pin, T>
    where
        T: Clone,
        Foo<T>: 'pin,
    {
        field: ::moorage::__private::Pin<&'pin (T)>,
    }
    impl<T> Foo<T>
    where
        T: Clone,
    {
        #[allow(dead_code)]
        #[inline]
        pub(crate) fn project<'pin>(
            self: ::moorage::__private::Pin<&'pin mut Self>,
        ) -> __FooProjection<'pin, T> {
            unsafe {
                let Self { field: __0 } = ::moorage::__private::Pin::get_unchecked_mut(self);
                __FooProjection {
                    field: ::moorage::__private::Pin::new_unchecked(__0),
                }
            }
        }
        #[allow(dead_code)]
        #[allow(clippy::missing_const_for_fn)]
        #[inline]
        pub(crate) fn project_ref<'pin>(
            self: ::moorage::__private::Pin<&'pin Self>,
        ) -> __FooProjectionRef<'pin, T> {
            unsafe {
                let Self { field: __0 } = ::moorage::__private::Pin::get_ref(self);
                __FooProjectionRef {
                    field: ::moorage::__private::Pin::new_unchecked(__0),
                }
            }
        }
    }
    #[forbid(unaligned_references, safe_packed_borrows)]
    fn __assert_not_repr_packed<T>(__this: &Foo<T>)
    where
        T: Clone,
    {
        let _ = &__this.field;
    }
    #[allow(missing_debug_implementations)]
    pub struct __Foo<'pin, T>
    where
        T: Clone,
    {
        __moorage_use_generics:
            ::moorage::__private::AlwaysUnpin<'pin, (::moorage::__private::PhantomData<T>)>,
        __field0: T,
    }
    impl<'pin, T> ::moorage::__private::Unpin for Foo<T>
    where
        T: Clone,
        ::moorage::__private::Wrapper<'pin, __Foo<'pin, T>>: ::moorage::__private::Unpin,
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin, T> ::moorage::UnsafeUnpin for Foo<T>
    where
        T: Clone,
        ::moorage::__private::Wrapper<'pin, __Foo<'pin, T>>: ::moorage::__private::Unpin,
    {
    }
    impl<T> ::moorage::__private::Drop for Foo<T>
    where
        T: Clone,
    {
        #[allow(clippy::missing_inline_in_public_items)]
        fn drop(&mut self) {
            unsafe {
                let __pinned_self = ::moorage::__private::Pin::new_unchecked(self);
                ::moorage::__private::PinnedDrop::drop(__pinned_self);
            }
        }
    }
};
#[doc(hidden)]
#[allow(unused_qualifications)]
impl<T> ::moorage::__private::PinnedDrop for Foo<T>
where
    T: Clone,
{
    unsafe fn drop(self: Pin<&mut Self>) {
        #[allow(clippy::needless_pass_by_value)]
        fn __drop_inner<T>(mut __self: Pin<&mut Foo<T>>)
        where
            T: Clone,
        {
            fn __drop_inner() {}
            <Foo<T>>::tidy(&__self);
            let Foo::<T> { field } = &*__self;
            let _ = Foo::<T> {
                field: field.clone(),
            };
            let _ = <Foo<T> as Clone>::clone;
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
                    __self.field.clone()
                };
            }
            let _ = again!();
            println!("{:p}", __self);
            keep! {fn inner(self) {} Self}
        }
        __drop_inner(self);
    }
}
