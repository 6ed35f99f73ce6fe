token_dump::dump! { after_bom /* columns count from after the mark */ x }
