// Every malformed drop hook, each with its message where it went wrong.
#![allow(unused_imports)]
use std::pin::Pin;

use moorage::{moorage, pinned_drop};

#[moorage(PinnedDrop)]
struct A {
    #[pin]
    f: u8,
}

#[pinned_drop(foo)]
impl PinnedDrop for A {
    fn drop(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct B {
    #[pin]
    f: u8,
}

#[pinned_drop]
#[pinned_drop]
impl PinnedDrop for B {
    fn drop(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct C {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl C {
    fn drop(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct D {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl moorage::PinnedDrop for D {
    fn drop(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct E {
    #[pin]
    f: u8,
}

#[pinned_drop]
unsafe impl PinnedDrop for E {
    fn drop(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct F {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for F {}

#[pinned_drop]
impl PinnedDrop for (A, B) {
    fn drop(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct G {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for G {
    const N: usize = 1;
    fn drop(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct H {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for H {
    type T = u8;
}

#[moorage(PinnedDrop)]
struct I {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for I {
    fn drop(self: Pin<&mut Self>) {}
    fn drop(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct J {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for J {
    fn drop(&mut self) {}
}

#[moorage(PinnedDrop)]
struct K {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for K {
    fn drop() {}
}

#[moorage(PinnedDrop)]
struct L {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for L {
    fn drop(self: Pin<&mut Self>, extra: u8) {}
}

#[moorage(PinnedDrop)]
struct M {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for M {
    fn drop(self: Pin<&Self>) {}
}

#[moorage(PinnedDrop)]
struct N {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for N {
    unsafe fn drop(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct O {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for O {
    fn drop(self: Pin<&mut Self>) -> u8 {
        0
    }
}

#[moorage(PinnedDrop)]
struct P {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for P {
    fn dorp(self: Pin<&mut Self>) {}
}

#[moorage(PinnedDrop)]
struct Q {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl PinnedDrop for Q {
    some_macro!();
}

#[moorage(PinnedDrop)]
struct Negative {
    #[pin]
    f: u8,
}

#[pinned_drop]
impl !PinnedDrop for Negative {
    fn drop(self: Pin<&mut Self>) {}
}
