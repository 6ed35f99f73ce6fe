// An enum projects only through the projection enums it names.
use std::pin::Pin;

use moorage::moorage;

#[moorage]
enum Unnamed {
    A(#[pin] u8),
}

pub fn project(value: Pin<&mut Unnamed>) {
    let _ = value.project();
}
