#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private())]
struct Struct<T, U> {
    #[pin]
    pinned: T,
    unpinned: U,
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
        struct __StructProjection<'pin, T, U>
        where
            Struct<T, U>: 'pin,
        {
            pinned: ::core::pin::Pin<&'pin mut (T)>,
            unpinned: &'pin mut (U),
        }
        struct __StructProjectionRef<'pin, T, U>
        where
            Struct<T, U>: 'pin,
        {
            pinned: ::core::pin::Pin<&'pin (T)>,
            unpinned: &'pin (U),
        }
        impl<T, U> Struct<T, U> {
            #[inline]
            fn project<'pin>(
                self: ::core::pin::Pin<&'pin mut Self>,
            ) -> __StructProjection<'pin, T, U> {
                unsafe {
                    let __moorage_this = ::core::pin::Pin::get_unchecked_mut(self);
                    __StructProjection {
                        pinned: ::core::pin::Pin::new_unchecked(&mut __moorage_this.pinned),
                        unpinned: &mut __moorage_this.unpinned,
                    }
                }
            }
            #[inline]
            fn project_ref<'pin>(
                self: ::core::pin::Pin<&'pin Self>,
            ) -> __StructProjectionRef<'pin, T, U> {
                unsafe {
                    let __moorage_this = ::core::pin::Pin::get_ref(self);
                    __StructProjectionRef {
                        pinned: ::core::pin::Pin::new_unchecked(&__moorage_this.pinned),
                        unpinned: &__moorage_this.unpinned,
                    }
                }
            }
        }
        #[forbid(unaligned_references)]
        fn __assert_not_repr_packed<T, U>(__moorage_this: &Struct<T, U>) {
            let _ = &__moorage_this.pinned;
            let _ = &__moorage_this.unpinned;
        }
    };
    impl<'pin, T, U> ::core::marker::Unpin for Struct<T, U> where
        ::core::marker::PhantomData<(&'pin (), T)>: ::core::marker::Unpin
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin, T, U> ::moorage::UnsafeUnpin for Struct<T, U>
    where
        ::core::marker::PhantomData<(&'pin (), T)>: ::core::marker::Unpin,
    {
        const __MOORAGE_GENUINE: () = ();
    }
    const _: () = {
        trait StructMustNotImplDrop: ::core::borrow::Borrow<Self> {}
        impl<T: ?::core::marker::Sized + ::core::ops::Drop> StructMustNotImplDrop for T {}
        impl<T, U> StructMustNotImplDrop for Struct<T, U> {}
    };
};
