#[derive(::moorage::__private::__MoorageInternalDerive)]
#[pin(__private(project = TupleProj, project_ref = TupleProjRef, project_replace = TupleProjOwn, UnsafeUnpin))]
struct Tuple<T, U>(#[pin] T, U)
where
    T: Copy;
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
struct TupleProj<'pin, T, U>(::core::pin::Pin<&'pin mut (T)>, &'pin mut (U))
where
    T: Copy,
    Tuple<T, U>: 'pin;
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
struct TupleProjRef<'pin, T, U>(::core::pin::Pin<&'pin (T)>, &'pin (U))
where
    T: Copy,
    Tuple<T, U>: 'pin;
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
struct TupleProjOwn<T, U>(::core::marker::PhantomData<T>, U)
where
    T: Copy;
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
        impl<T, U> Tuple<T, U>
        where
            T: Copy,
        {
            #[inline]
            fn project<'pin>(self: ::core::pin::Pin<&'pin mut Self>) -> TupleProj<'pin, T, U> {
                unsafe {
                    let __moorage_this = ::core::pin::Pin::get_unchecked_mut(self);
                    TupleProj(
                        ::core::pin::Pin::new_unchecked(&mut __moorage_this.0),
                        &mut __moorage_this.1,
                    )
                }
            }
            #[inline]
            fn project_ref<'pin>(self: ::core::pin::Pin<&'pin Self>) -> TupleProjRef<'pin, T, U> {
                unsafe {
                    let __moorage_this = ::core::pin::Pin::get_ref(self);
                    TupleProjRef(
                        ::core::pin::Pin::new_unchecked(&__moorage_this.0),
                        &__moorage_this.1,
                    )
                }
            }
            #[inline]
            fn project_replace(
                self: ::core::pin::Pin<&mut Self>,
                __moorage_replacement: Self,
            ) -> TupleProjOwn<T, U> {
                struct __moorage_Overwrite<T>(*mut T, ::core::mem::ManuallyDrop<T>);
                impl<T> ::core::ops::Drop for __moorage_Overwrite<T> {
                    fn drop(&mut self) {
                        unsafe {
                            ::core::ptr::write(
                                self.0,
                                ::core::mem::ManuallyDrop::take(&mut self.1),
                            );
                        }
                    }
                }
                struct __moorage_DropInPlace<T: ?::core::marker::Sized>(*mut T);
                impl<T: ?::core::marker::Sized> ::core::ops::Drop for __moorage_DropInPlace<T> {
                    fn drop(&mut self) {
                        unsafe {
                            ::core::ptr::drop_in_place(self.0);
                        }
                    }
                }
                unsafe {
                    let __moorage_this: *mut Self = ::core::pin::Pin::get_unchecked_mut(self);
                    let __moorage_guard = __moorage_Overwrite(
                        __moorage_this,
                        ::core::mem::ManuallyDrop::new(__moorage_replacement),
                    );
                    let __moorage_result = TupleProjOwn(
                        ::core::marker::PhantomData,
                        ::core::ptr::read(&mut (*__moorage_this).1),
                    );
                    {
                        let __moorage_guard = __moorage_DropInPlace(&mut (*__moorage_this).0);
                    }
                    __moorage_result
                }
            }
        }
        #[forbid(unaligned_references)]
        fn __assert_not_repr_packed<T, U>(__moorage_this: &Tuple<T, U>)
        where
            T: Copy,
        {
            let _ = &__moorage_this.0;
            let _ = &__moorage_this.1;
        }
    };
    impl<'pin, T, U> ::core::marker::Unpin for Tuple<T, U>
    where
        T: Copy,
        ::core::marker::PhantomData<(&'pin (), Self)>: ::moorage::UnsafeUnpin,
    {
    }
    const _: () = {
        struct __Tuple;
        unsafe impl ::moorage::UnsafeUnpin for __Tuple {
            const __MOORAGE_GENUINE: () = ();
        }
    };
    const _: () = {
        trait TupleMustNotImplDrop: ::core::borrow::Borrow<Self> {}
        impl<T: ?::core::marker::Sized + ::core::ops::Drop> TupleMustNotImplDrop for T {}
        impl<T, U> TupleMustNotImplDrop for Tuple<T, U> where T: Copy {}
    };
};
