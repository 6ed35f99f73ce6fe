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
pub(crate) enum EnumProj<'pin, T, U>
where
    Enum<T, U>: 'pin,
{
    Tuple(::core::pin::Pin<&'pin mut (T)>, &'pin mut (U)),
    Named {
        pinned: ::core::pin::Pin<&'pin mut (T)>,
        unpinned: &'pin mut (U),
    },
    Empty {},
    Unit,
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
pub(crate) enum EnumProjRef<'pin, T, U>
where
    Enum<T, U>: 'pin,
{
    Tuple(::core::pin::Pin<&'pin (T)>, &'pin (U)),
    Named {
        pinned: ::core::pin::Pin<&'pin (T)>,
        unpinned: &'pin (U),
    },
    Empty {},
    Unit,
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
pub(crate) enum EnumProjOwn<T, U> {
    Tuple(::core::marker::PhantomData<T>, U),
    Named {
        pinned: ::core::marker::PhantomData<T>,
        unpinned: U,
    },
    Empty {},
    Unit,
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
        impl<T, U> Enum<T, U> {
            #[inline]
            pub(crate) fn project<'pin>(
                self: ::core::pin::Pin<&'pin mut Self>,
            ) -> EnumProj<'pin, T, U> {
                unsafe {
                    match ::core::pin::Pin::get_unchecked_mut(self) {
                        Self::Tuple(__moorage_0, __moorage_1) => EnumProj::Tuple(
                            ::core::pin::Pin::new_unchecked(__moorage_0),
                            __moorage_1,
                        ),
                        Self::Named {
                            pinned: __moorage_0,
                            unpinned: __moorage_1,
                        } => EnumProj::Named {
                            pinned: ::core::pin::Pin::new_unchecked(__moorage_0),
                            unpinned: __moorage_1,
                        },
                        Self::Empty {} => EnumProj::Empty {},
                        Self::Unit => EnumProj::Unit,
                    }
                }
            }
            #[inline]
            pub(crate) fn project_ref<'pin>(
                self: ::core::pin::Pin<&'pin Self>,
            ) -> EnumProjRef<'pin, T, U> {
                unsafe {
                    match ::core::pin::Pin::get_ref(self) {
                        Self::Tuple(__moorage_0, __moorage_1) => EnumProjRef::Tuple(
                            ::core::pin::Pin::new_unchecked(__moorage_0),
                            __moorage_1,
                        ),
                        Self::Named {
                            pinned: __moorage_0,
                            unpinned: __moorage_1,
                        } => EnumProjRef::Named {
                            pinned: ::core::pin::Pin::new_unchecked(__moorage_0),
                            unpinned: __moorage_1,
                        },
                        Self::Empty {} => EnumProjRef::Empty {},
                        Self::Unit => EnumProjRef::Unit,
                    }
                }
            }
            #[inline]
            pub(crate) fn project_replace(
                self: ::core::pin::Pin<&mut Self>,
                __moorage_replacement: Self,
            ) -> EnumProjOwn<T, U> {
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
                    match &mut *__moorage_this {
                        Self::Tuple(__moorage_0, __moorage_1) => {
                            let __moorage_result = EnumProjOwn::Tuple(
                                ::core::marker::PhantomData,
                                ::core::ptr::read(__moorage_1),
                            );
                            {
                                let __moorage_guard = __moorage_DropInPlace(__moorage_0);
                            }
                            __moorage_result
                        }
                        Self::Named {
                            pinned: __moorage_0,
                            unpinned: __moorage_1,
                        } => {
                            let __moorage_result = EnumProjOwn::Named {
                                pinned: ::core::marker::PhantomData,
                                unpinned: ::core::ptr::read(__moorage_1),
                            };
                            {
                                let __moorage_guard = __moorage_DropInPlace(__moorage_0);
                            }
                            __moorage_result
                        }
                        Self::Empty {} => {
                            let __moorage_result = EnumProjOwn::Empty {};
                            {}
                            __moorage_result
                        }
                        Self::Unit => {
                            let __moorage_result = EnumProjOwn::Unit;
                            {}
                            __moorage_result
                        }
                    }
                }
            }
        }
    };
    impl<'pin, T, U> ::core::marker::Unpin for Enum<T, U> where
        ::core::marker::PhantomData<(&'pin (), T, T)>: ::core::marker::Unpin
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin, T, U> ::moorage::UnsafeUnpin for Enum<T, U>
    where
        ::core::marker::PhantomData<(&'pin (), T, T)>: ::core::marker::Unpin,
    {
        const __MOORAGE_GENUINE: () = ();
    }
    const _: () = {
        trait EnumMustNotImplDrop: ::core::borrow::Borrow<Self> {}
        impl<T: ?::core::marker::Sized + ::core::ops::Drop> EnumMustNotImplDrop for T {}
        impl<T, U> EnumMustNotImplDrop for Enum<T, U> {}
    };
};
