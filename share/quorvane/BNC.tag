; BNC mark-up to keep.
<s>
<p>
<head>
<div>
