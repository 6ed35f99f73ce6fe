token_dump::dump! {
    /// An outer line doc with "quotes", a \backslash, a #hash and it's.
    //! An inner line doc.
    ///
    /// 	tab, e‌zwnj, e​zwsp, é, é (combining), 😀.
    //// four slashes: a plain comment
    /** An outer block doc. */
    /*! An inner block doc. */
    /**
     * A multi-line block doc,
     * /* with a nested comment */ inside.
     */
    /*** three stars: a plain comment */
    /**/ /***/ /* plain /* nested /* twice */ */ */
    fn documented() {
        //! inner doc inside a block
        let x = 1; /// trailing doc
    }
    #[doc = "written out"] struct S;
    #![inner]
    +/// a doc comment right after a punctuation character
    x
}
