// A macro call in the input may name an item the generated code declares:
// the name it writes is not in the input, so the generated names cannot
// avoid it. Each one names here a user item of the same name, and the
// guarantees that rest on the repeated tokens hold all the same.
use std::marker::{PhantomData, PhantomPinned};

use moorage::moorage;

fn assert_unpin<T: Unpin>() {}

// The witness's field type names the owned projection, which is `Unpin`:
// the type must stay `!Unpin` for its pinned field.
pub struct __OwnedNameProjectionOwned(PhantomPinned);
macro_rules! owned_name {
    () => {
        __OwnedNameProjectionOwned
    };
}

#[moorage(project = OwnedNameProj, project_ref = OwnedNameRef, project_replace)]
pub struct OwnedName {
    #[pin]
    pinned: owned_name!(),
}

fn owned_name_is_not_unpin() {
    assert_unpin::<OwnedName>();
}

// The name a witness type of the Unpin impl would have, through
// `PhantomData`, which holds no data but is `!Unpin` with what it holds.
pub struct __WitnessName<'a>(PhantomPinned, PhantomData<&'a ()>);
macro_rules! witness_of {
    () => {
        PhantomData<__WitnessName<'static>>
    };
}

#[moorage(project = WitnessNameProj, project_ref = WitnessNameRef)]
pub struct WitnessName {
    #[pin]
    pinned: witness_of!(),
}

fn witness_name_is_not_unpin() {
    assert_unpin::<WitnessName>();
}

// The where clause of the drop ban names a generated type, about which the
// overlap check could prove the bound false: a user `Drop` must conflict.
pub struct __BanWhere<'a, T>(PhantomData<&'a T>);
pub trait Local {}
impl<'a, T> Local for __BanWhere<'a, T> {}
macro_rules! witness_name {
    ($t:ty) => {
        __BanWhere<'static, $t>
    };
}

#[moorage]
pub struct BanWhere<T: 'static>
where
    witness_name!(T): Local,
{
    #[pin]
    pinned: PhantomPinned,
    plain: T,
}

impl<T: 'static> Drop for BanWhere<T>
where
    witness_name!(T): Local,
{
    fn drop(&mut self) {}
}

// The same with the name of a projection type.
pub struct __BanProjectionProjection<'a, T>(PhantomData<&'a T>);
impl<'a, T> Local for __BanProjectionProjection<'a, T> {}
macro_rules! projection_name {
    ($t:ty) => {
        __BanProjectionProjection<'static, $t>
    };
}

#[moorage]
pub struct BanProjection<T: 'static>
where
    projection_name!(T): Local,
{
    #[pin]
    pinned: PhantomPinned,
    plain: T,
}

impl<T: 'static> Drop for BanProjection<T>
where
    projection_name!(T): Local,
{
    fn drop(&mut self) {}
}

// A type that is unsized whatever its parameters: the ban covers it too.
#[moorage]
pub struct Unsized {
    #[pin]
    pinned: PhantomPinned,
    tail: [u8],
}

impl Drop for Unsized {
    fn drop(&mut self) {}
}

// A macro in a bound that writes `dyn` of the drop ban's name gets the
// ban's trait, which no type may be made of: the user's bounds cannot
// speak of it.
pub trait Pair<U: ?Sized> {}
pub trait BanTraitMustNotImplDrop {}
impl<T> Pair<dyn BanTraitMustNotImplDrop> for T {}
macro_rules! ban_name {
    () => {
        dyn BanTraitMustNotImplDrop
    };
}

#[moorage]
pub struct BanTrait<T>
where
    T: Pair<ban_name!()>,
{
    #[pin]
    pinned: PhantomPinned,
    plain: T,
}

impl<T> Drop for BanTrait<T>
where
    T: Pair<ban_name!()>,
{
    fn drop(&mut self) {}
}
