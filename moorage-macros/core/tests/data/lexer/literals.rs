token_dump::dump! {
    0 1 123 1_000 0x1F 0xdead_BEEF 0o17 0b1010_1010 1u8 1i128 1usize 0x1F_u32 0b1_u8
    1.0 1.5e10 1e3 1E3 1e+3 1e-3 1_000.5e-3_f64 1.0f32 2.5E-_3 1e_3 0.1f64 1. ; 1f32 0xf32
    1.foo() 1..2 1..=2 1...2 x.0.1 x.0 .5 1.0.1 2.e3 1.e
    "" "text" "a\"b" "\\" "\n\r\t\0" "\x7f" "\u{0}" "\u{10FFFF}" "\u{1_F6_00}" "é😀"
    "multi
line" "continued \
        line" "suffixed"suffix "s"_s
    r"" r"raw \n" r#"hash "quoted""# r##"two "# hashes"## r#"x"#suffix
    b"" b"bytes\xff\n" b'a' b'\0' br"raw bytes" br#"raw "hash""# b"x"sfx
    c"" c"c string\xff é \u{e9}" cr"raw c" cr#"raw "hash" c"# c"x"sfx
    r#ident r#fn r#type r#async r b c br cr rb _ __ _x
    -1 -1.5 - 1
}
