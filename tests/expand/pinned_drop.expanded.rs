#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private(PinnedDrop))]
pub struct Foo<T>
where
    T: Clone,
{
    #[pin]
    field: T,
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
        pub(crate) struct __FooProjection<'pin, T>
        where
            T: Clone,
            Foo<T>: 'pin,
        {
            field: ::core::pin::Pin<&'pin mut (T)>,
        }
        pub(crate) struct __FooProjectionRef<'pin, T>
        where
            T: Clone,
            Foo<T>: 'pin,
        {
            field: ::core::pin::Pin<&'pin (T)>,
        }
        impl<T> Foo<T>
        where
            T: Clone,
        {
            #[inline]
            pub(crate) fn project<'pin>(
                self: ::core::pin::Pin<&'pin mut Self>,
            ) -> __FooProjection<'pin, T> {
                unsafe {
                    let __moorage_this = ::core::pin::Pin::get_unchecked_mut(self);
                    __FooProjection {
                        field: ::core::pin::Pin::new_unchecked(&mut __moorage_this.field),
                    }
                }
            }
            #[inline]
            pub(crate) fn project_ref<'pin>(
                self: ::core::pin::Pin<&'pin Self>,
            ) -> __FooProjectionRef<'pin, T> {
                unsafe {
                    let __moorage_this = ::core::pin::Pin::get_ref(self);
                    __FooProjectionRef {
                        field: ::core::pin::Pin::new_unchecked(&__moorage_this.field),
                    }
                }
            }
        }
        #[forbid(unaligned_references)]
        fn __assert_not_repr_packed<T>(__moorage_this: &Foo<T>)
        where
            T: Clone,
        {
            let _ = &__moorage_this.field;
        }
    };
    impl<'pin, T> ::core::marker::Unpin for Foo<T>
    where
        T: Clone,
        ::core::marker::PhantomData<(&'pin (), T)>: ::core::marker::Unpin,
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin, T> ::moorage::UnsafeUnpin for Foo<T>
    where
        T: Clone,
        ::core::marker::PhantomData<(&'pin (), T)>: ::core::marker::Unpin,
    {
        const __MOORAGE_GENUINE: () = ();
    }
    impl<T> ::moorage::__private::DeclaredWithPinnedDrop for Foo<T>
    where
        T: Clone,
    {
        const __MOORAGE_GENUINE: () = ();
    }
    impl<T> ::core::ops::Drop for Foo<T>
    where
        T: Clone,
    {
        fn drop(&mut self) {
            unsafe {
                <Self as ::moorage::__private::DeclaredWithPinnedDrop>::__drop(
                    ::core::pin::Pin::new_unchecked(self),
                );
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
        trait __DropInner {
            fn __drop_inner(self: ::core::pin::Pin<&mut Self>);
        }
        impl<T> __DropInner for Foo<T>
        where
            T: Clone,
        {
            fn __drop_inner(mut self: Pin<&mut Self>) {
                Self::tidy(&self);
                let Self { field } = &*self;
                let _ = Self {
                    field: field.clone(),
                };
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
                keep! {fn inner(self) {} Self}
            }
        }
        <Self as __DropInner>::__drop_inner(self);
    }
}
