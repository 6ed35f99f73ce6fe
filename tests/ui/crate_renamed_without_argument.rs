// extern: pinproj
// A renamed dependency without `crate = path`: the generated code looks for
// `moorage`, which this crate does not have. The guide names the fix.
#[pinproj::moorage]
struct Renamed {
    #[pin]
    pinned: u8,
}
