token_dump::dump! {
    struct Ref<'a, 'b: 'a, T: 'static + ?Sized> { r: &'a T, s: &'b mut &'a str }
    impl<'r#a> Trait<'_> for X<'r#a> where for<'x> F: Fn(&'x u8) {}
    'label: loop { break 'label; continue 'label }
    'a' '\n' ' ' '\'' '"' '\\' '\u{1F600}' '\x7f' 'é' '😀' '\0' b'x' b'\'' b'\xff'
    'a'suffix '_ 'é 'ünï &'a e-'a' <'a -'a'
}
