// edition:2015 2018
// In 2015 and 2018 code a trait's bare name is a type, `dyn` of it. A macro
// in a bound that writes the drop ban's name gets the ban's trait, which no
// type may be made of: the user's bounds cannot speak of it.
use std::marker::PhantomPinned;

use moorage::moorage;

pub trait Pair<U: ?Sized> {}
pub struct BanTraitMustNotImplDrop;
impl<T> Pair<BanTraitMustNotImplDrop> for T {}
macro_rules! ban_name {
    () => {
        BanTraitMustNotImplDrop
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
