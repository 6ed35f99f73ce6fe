// edition:2015
// In 2015 code `async`, `await`, `dyn` and `try` are plain names, and the
// runtime is reachable without `extern crate` through the extern prelude.
#![deny(warnings)]
#![allow(dead_code, non_camel_case_types)]

#[moorage::moorage(project_replace)]
struct async<try> {
    #[pin]
    await: try,
    dyn: u8,
}

#[moorage::moorage]
struct dyn {
    #[pin]
    r#try: u8,
}

#[moorage::moorage(project = gen)]
enum Choice<async> {
    Some(#[pin] async),
    None,
}

fn touch(value: ::std::pin::Pin<&mut async<u8>>) -> u8 {
    *value.project().dyn
}
