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
            pub r#type: ::core::pin::Pin<
                &'pin_ mut <::core::mem::ManuallyDrop<[T; N]> as ::core::ops::Deref>::Target,
            >,
            pub(crate) borrowed: &'pin_ mut (&'a U),
            next: &'pin_ mut (Option<Box<r#Generic<'pin, 'a, T, N, U>>>),
            dynamic: &'pin_ mut (Box<dyn Fn(&'pin u8) + Send>),
        }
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
            pub r#type: ::core::pin::Pin<
                &'pin_ <::core::mem::ManuallyDrop<[T; N]> as ::core::ops::Deref>::Target,
            >,
            pub(crate) borrowed: &'pin_ (&'a U),
            next: &'pin_ (Option<Box<r#Generic<'pin, 'a, T, N, U>>>),
            dynamic: &'pin_ (Box<dyn Fn(&'pin u8) + Send>),
        }
        pub(crate) struct __GenericProjectionOwned<
            'pin,
            'a,
            T: Clone + 'a,
            const N: usize = 3,
            U = (),
        >
        where
            U: Default,
            for<'b> &'b T: IntoIterator,
        {
            pub r#type: ::core::marker::PhantomData<[T; N]>,
            pub(crate) borrowed: &'a U,
            next: Option<Box<r#Generic<'pin, 'a, T, N, U>>>,
            dynamic: Box<dyn Fn(&'pin u8) + Send>,
        }
        impl<'pin, 'a, T: Clone + 'a, const N: usize, U> r#Generic<'pin, 'a, T, N, U>
        where
            U: Default,
            for<'b> &'b T: IntoIterator,
        {
            #[inline]
            pub(crate) fn project<'pin_>(
                self: ::core::pin::Pin<&'pin_ mut Self>,
            ) -> __GenericProjection<'pin_, 'pin, 'a, T, N, U> {
                unsafe {
                    let __moorage_this = ::core::pin::Pin::get_unchecked_mut(self);
                    __GenericProjection {
                        r#type: ::core::pin::Pin::new_unchecked(&mut __moorage_this.r#type),
                        borrowed: &mut __moorage_this.borrowed,
                        next: &mut __moorage_this.next,
                        dynamic: &mut __moorage_this.dynamic,
                    }
                }
            }
            #[inline]
            pub(crate) fn project_ref<'pin_>(
                self: ::core::pin::Pin<&'pin_ Self>,
            ) -> __GenericProjectionRef<'pin_, 'pin, 'a, T, N, U> {
                unsafe {
                    let __moorage_this = ::core::pin::Pin::get_ref(self);
                    __GenericProjectionRef {
                        r#type: ::core::pin::Pin::new_unchecked(&__moorage_this.r#type),
                        borrowed: &__moorage_this.borrowed,
                        next: &__moorage_this.next,
                        dynamic: &__moorage_this.dynamic,
                    }
                }
            }
            #[inline]
            pub(crate) fn project_replace(
                self: ::core::pin::Pin<&mut Self>,
                __moorage_replacement: Self,
            ) -> __GenericProjectionOwned<'pin, 'a, T, N, U> {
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
                    let __moorage_result = __GenericProjectionOwned {
                        r#type: ::core::marker::PhantomData,
                        borrowed: ::core::ptr::read(&mut (*__moorage_this).borrowed),
                        next: ::core::ptr::read(&mut (*__moorage_this).next),
                        dynamic: ::core::ptr::read(&mut (*__moorage_this).dynamic),
                    };
                    {
                        let __moorage_guard = __moorage_DropInPlace(&mut (*__moorage_this).r#type);
                    }
                    __moorage_result
                }
            }
        }
        #[forbid(unaligned_references)]
        fn __assert_not_repr_packed<'pin, 'a, T: Clone + 'a, const N: usize, U>(
            __moorage_this: &r#Generic<'pin, 'a, T, N, U>,
        ) where
            U: Default,
            for<'b> &'b T: IntoIterator,
        {
            let _ = &__moorage_this.r#type;
            let _ = &__moorage_this.borrowed;
            let _ = &__moorage_this.next;
            let _ = &__moorage_this.dynamic;
        }
    };
    impl<'pin_, 'pin, 'a, T: Clone + 'a, const N: usize, U> ::core::marker::Unpin
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
        ::core::marker::PhantomData<(&'pin_ (), [T; N])>: ::core::marker::Unpin,
    {
    }
    #[doc(hidden)]
    unsafe impl<'pin_, 'pin, 'a, T: Clone + 'a, const N: usize, U> ::moorage::UnsafeUnpin
        for r#Generic<'pin, 'a, T, N, U>
    where
        U: Default,
        for<'b> &'b T: IntoIterator,
        ::core::marker::PhantomData<(&'pin_ (), [T; N])>: ::core::marker::Unpin,
    {
        const __MOORAGE_GENUINE: () = ();
    }
    const _: () = {
        trait GenericMustNotImplDrop: ::core::borrow::Borrow<Self> {}
        impl<T: ?::core::marker::Sized + ::core::ops::Drop> GenericMustNotImplDrop for T {}
        impl<'pin, 'a, T: Clone + 'a, const N: usize, U> GenericMustNotImplDrop
            for r#Generic<'pin, 'a, T, N, U>
        where
            U: Default,
            for<'b> &'b T: IntoIterator,
        {
        }
    };
};
